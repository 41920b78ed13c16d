#include "base/system_file.h"

// No call copies a range between two open files; the copier's own reads and
// writes serve.
KernelCopy CopyBetweenFiles(SystemFile, std::uint64_t, SystemFile, std::uint64_t) {
  KernelCopy refused;
  refused.refused = true;
  return refused;
}
