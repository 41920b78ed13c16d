// A write to a pipe whose reader has gone: on POSIX SIGPIPE ends the run,
// Windows only fails the write, so the writer ends the run the same way.
#pragma once

// The status a POSIX shell shows for a run that SIGPIPE ended.
inline constexpr unsigned ClosedPipeStatus = 141;

// After a failed write: when `error` (GetLastError) says that the pipe's
// reader has gone, removes the temporary being written, as an interrupt
// would, and ends the program with ClosedPipeStatus.
void EndRunIfReaderHasGone(unsigned long error);
