// What kind of file a name refers to, asked before a reader opens it.
#pragma once

#include <string>

// True when `path` names a FIFO (named pipe). Opening one for reading waits
// for a writer, and its bytes can be read only once, so the disc readers
// refuse it rather than open it.
bool NamesFifo(const std::string& path);

// Ends the run with a message that says why when `path` names a FIFO.
void RefuseFifo(const std::string& path);
