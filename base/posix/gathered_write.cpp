#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/system_file.h"

namespace {

// The parts of one writev; the copier never gathers more than this at once.
constexpr int GatherLimit = IOV_MAX;
iovec GatherParts[GatherLimit];

}  // namespace

std::int64_t WritePartsToFile(SystemFile file, const WritePart* parts, int count) {
  count = std::min(count, GatherLimit);
  for (int i = 0; i < count; ++i) GatherParts[i] = {const_cast<void*>(parts[i].data), parts[i].length};
  for (;;) {
    const ssize_t put = ::writev(static_cast<int>(file), GatherParts, count);
    if (put < 0 && errno == EINTR) continue;
    return put <= 0 ? -1 : put;
  }
}
