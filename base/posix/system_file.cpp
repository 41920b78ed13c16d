#include "base/system_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "base/interrupts.h"

namespace {

int Descriptor(SystemFile file) { return static_cast<int>(file); }

std::optional<FileIdentity> IdentityOf(const struct stat& status) {
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace

SystemFile OpenFileForReading(const std::string& path) {
  // Without O_NONBLOCK opening a FIFO waits for a writer, maybe forever; a
  // FIFO cannot be read at an offset anyway, so it is not opened.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return NoFile;
  struct stat status;
  // A directory opens for reading on POSIX, so it is turned away here. O_NONBLOCK served only the
  // opening and is cleared so that later reads wait for their data.
  if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode) || S_ISFIFO(status.st_mode) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return NoFile;
  }
  return fd;
}

std::int64_t ReadFileAt(SystemFile file, void* destination, std::size_t length, std::uint64_t offset) {
  for (;;) {
    const ssize_t got = ::pread(Descriptor(file), destination, length, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

std::int64_t WriteToFile(SystemFile file, const void* source, std::size_t length) {
  for (;;) {
    const ssize_t put = ::write(Descriptor(file), source, length);
    if (put < 0 && errno == EINTR) continue;
    // Zero bytes written counts as a failure, so a caller that loops until all is written cannot
    // spin.
    return put <= 0 ? -1 : put;
  }
}

bool SeekFile(SystemFile file, std::uint64_t offset) {
  return ::lseek(Descriptor(file), static_cast<off_t>(offset), SEEK_SET) >= 0;
}

std::optional<std::uint64_t> SeekFileToEnd(SystemFile file) {
  const off_t end = ::lseek(Descriptor(file), 0, SEEK_END);
  if (end < 0) return std::nullopt;
  return static_cast<std::uint64_t>(end);
}

bool CloseFile(SystemFile file) { return ::close(Descriptor(file)) == 0; }

SystemFile StandardOutputFile() { return STDOUT_FILENO; }

void ReserveStandardStreams() {
  for (int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(descriptor, F_GETFD) >= 0) continue;
    // The lowest free descriptor, so this one; read-only, so that a write
    // to it fails as a write to a closed one would.
    ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  }
}

SystemFile CreateAnonymousFile() {
  const char* folder = std::getenv("TMPDIR");
  if (folder == nullptr || *folder == '\0') folder = "/tmp";
  const int descriptor = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (descriptor >= 0) return descriptor;
  // A file system without unnamed files: a name that goes at once, before
  // anything could end the run and leave it behind.
  std::string name = std::string(folder) + "/.sorvela-XXXXXX";
  HeldInterrupts held;
  const int named = mkostemp(name.data(), O_CLOEXEC);
  if (named < 0) return NoFile;
  unlink(name.c_str());
  return named;
}

std::optional<FileIdentity> IdentityOfFile(SystemFile file) {
  struct stat status;
  if (file == NoFile || fstat(Descriptor(file), &status) != 0) return std::nullopt;
  return IdentityOf(status);
}

std::optional<FileIdentity> IdentityOfPath(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return IdentityOf(status);
}
