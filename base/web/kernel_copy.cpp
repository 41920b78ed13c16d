#include "base/system_file.h"

// The browser's file systems live in the page's memory and have no call that
// copies between two files; the copier's own reads and writes serve.
KernelCopy CopyBetweenFiles(SystemFile, std::uint64_t, SystemFile, std::uint64_t) {
  KernelCopy refused;
  refused.refused = true;
  return refused;
}
