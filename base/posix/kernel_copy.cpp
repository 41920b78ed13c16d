/*
 * Loops over copy_file_range, which may copy less than asked: `position` advances through the
 * source without moving its file position, while the null offset writes at, and advances, that of
 * `to`.
 */
#include "base/system_file.h"

#include <unistd.h>

#include <cerrno>

KernelCopy CopyBetweenFiles(SystemFile from, std::uint64_t offset, SystemFile to, std::uint64_t length) {
  KernelCopy result;
  auto position = static_cast<off_t>(offset);
  while (result.copied < length) {
    const ssize_t put =
        ::copy_file_range(static_cast<int>(from), &position, static_cast<int>(to), nullptr, length - result.copied, 0);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      const bool refused = errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                           errno == EBADF || errno == ETXTBSY;
      (refused ? result.refused : result.failed) = true;
      break;
    }
    // Zero means that `from` ended early, leaving `copied` below `length`.
    if (put == 0) break;
    result.copied += static_cast<std::uint64_t>(put);
  }
  return result;
}
