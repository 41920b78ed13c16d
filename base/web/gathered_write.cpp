#include <cstring>

#include "base/system_file.h"

namespace {

// Each part of a writev is a call into the browser's file system, dear
// enough that a sector at a time cost a quarter of a conversion: the parts
// are gathered here and written in one call.
constexpr std::size_t GatherBytes = 1 << 20;
char Gathered[GatherBytes];

}  // namespace

std::int64_t WritePartsToFile(SystemFile file, const WritePart* parts, int count) {
  if (count > 0 && parts[0].length >= GatherBytes) return WriteToFile(file, parts[0].data, parts[0].length);
  std::size_t held = 0;
  for (int i = 0; i < count && held + parts[i].length <= GatherBytes; ++i) {
    std::memcpy(Gathered + held, parts[i].data, parts[i].length);
    held += parts[i].length;
  }
  return WriteToFile(file, Gathered, held);
}
