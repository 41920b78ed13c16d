// The operating system's file calls, as the buffered streams and the
// replacement of outputs use them. Each system has its own implementation
// (base/posix/, base/windows/); the build picks one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// An open file of the system: a descriptor on POSIX, a handle on Windows.
using SystemFile = std::intptr_t;
inline constexpr SystemFile NoFile = -1;

// One piece of a gathered write.
struct WritePart {
  const void* data;
  std::size_t length;
};

// Opens an existing file for reading; NoFile when it cannot be opened or is a
// directory.
SystemFile OpenFileForReading(const std::string& path);

// Reads up to `length` bytes at `offset`, without moving the file's own
// position; 0 at the end of the file, -1 on a read error.
std::int64_t ReadFileAt(SystemFile file, void* destination, std::size_t length, std::uint64_t offset);

// Writes from the file's position; the bytes written (at least one), or -1
// on a failure.
std::int64_t WriteToFile(SystemFile file, const void* source, std::size_t length);

// Writes the parts in order with as few calls as the system allows; the
// bytes written (a part may be cut), or -1 on a failure.
std::int64_t WritePartsToFile(SystemFile file, const WritePart* parts, int count);

// What a copy by the kernel achieved: the bytes copied, and whether the
// kernel refused to copy between the two files (another file system, a pipe,
// a system without such a call), in which case the caller copies the rest.
struct KernelCopy {
  std::uint64_t copied = 0;
  bool refused = false;
  bool failed = false;  // a write failure
};

// Has the kernel append `length` bytes of `from`, starting at `offset`, to
// `to`; fewer when `from` ends first.
KernelCopy CopyBetweenFiles(SystemFile from, std::uint64_t offset, SystemFile to, std::uint64_t length);

bool SeekFile(SystemFile file, std::uint64_t offset);
// Moves to the end of the file and returns its length; nothing on a failure.
std::optional<std::uint64_t> SeekFileToEnd(SystemFile file);
bool CloseFile(SystemFile file);

// Called first of all: a standard stream (input, output, error) that the
// program was started without is held by a file that takes no writes, so
// that no file the program opens later takes its place and receives the
// messages or the output meant for it.
void ReserveStandardStreams();

// The program's standard output, as a file to write the bytes of an output
// to, unchanged (on Windows its C library stream is put into binary mode
// too); NoFile when there is none.
SystemFile StandardOutputFile();

// A new file, open for reading and writing, that no name leads to: the
// system removes it when it is closed or the program ends, however it ends.
// It lies in the folder for temporary files ($TMPDIR or /tmp on POSIX, the
// user's temporary folder on Windows); NoFile when none can be made there.
SystemFile CreateAnonymousFile();

// What tells one file from every other on the machine: device and inode on
// POSIX, volume serial number and file index on Windows.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOfFile(SystemFile file);
std::optional<FileIdentity> IdentityOfPath(const std::string& path);
