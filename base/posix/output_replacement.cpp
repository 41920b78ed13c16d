#include "base/output_replacement.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/interrupts.h"
#include "base/path_rules.h"

namespace {

// The most links followed, as the system's own limit for a path.
constexpr int LinkLimit = 40;

// The file that `name` leads to through symbolic links; it need not exist.
// A relative link is read from the folder that holds it.
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < LinkLimit; ++hop) {
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) == sizeof target) return path;
    std::string next(target, static_cast<std::size_t>(length));
    path = IsAbsolutePath(next) ? next : std::string(FolderOf(path)) + next;
  }
  return path;
}

bool IsStandardOutputOrError(const struct stat& file) {
  for (int descriptor : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat open;
    if (fstat(descriptor, &open) == 0 && open.st_dev == file.st_dev && open.st_ino == file.st_ino) return true;
  }
  return false;
}

// Creates a temporary of the replaced file's permission bits (or, for a new
// file, those the folder's creation mask gives) under a name no other file
// has.
OutputFile CreateTemporary(const std::string& replaced, const struct stat* existing) {
  OutputFile output;
  output.replaced = replaced;
  const mode_t permissions = existing ? existing->st_mode & 0777 : 0666;
  for (int attempt = 0; attempt < TemporaryAttempts; ++attempt) {
    std::string name = TemporaryName(replaced, attempt);
    HeldInterrupts held;
    const int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
    if (descriptor < 0 && errno == EEXIST) continue;
    if (descriptor < 0) return output;
    if (!SetRemovalOnInterrupt(name.c_str(), descriptor)) {
      ::close(descriptor);
      unlink(name.c_str());
      return output;
    }
    // The creation mask may have taken bits away that the old file had.
    if (existing) fchmod(descriptor, permissions);
    output.file = descriptor;
    output.temporary = std::move(name);
    return output;
  }
  return output;
}

OutputFile OpenInPlace(const std::string& name) {
  OutputFile output;
  const int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor >= 0) output.file = descriptor;
  return output;
}

}  // namespace

OutputFile OpenOutputFile(const std::string& name) {
  struct stat existing;
  if (stat(name.c_str(), &existing) != 0) {
    if (errno != ENOENT) return {};
    return CreateTemporary(FollowLinks(name), nullptr);
  }
  if (!S_ISREG(existing.st_mode) || IsStandardOutputOrError(existing)) return OpenInPlace(name);
  // A write-protected file is refused as the system would refuse to open it.
  if (faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0) return {};
  return CreateTemporary(FollowLinks(name), &existing);
}

bool ReplaceWithTemporary(const std::string& temporary, const std::string& replaced) {
  HeldInterrupts held;
  const bool renamed = rename(temporary.c_str(), replaced.c_str()) == 0;
  if (!renamed) unlink(temporary.c_str());
  ClearRemovalOnInterrupt();
  return renamed;
}

void RemoveTemporary(const std::string& temporary) {
  HeldInterrupts held;
  unlink(temporary.c_str());
  ClearRemovalOnInterrupt();
}
