/*
 * Throws through Fatal for a FIFO, so returning means the name is none.
 */
#include "base/file_kind.h"

#include "base/console.h"

void RefuseFifo(const std::string& path) {
  if (NamesFifo(path)) Fatal("%s is a FIFO (named pipe), which a conversion cannot read.\n\n", path.c_str());
}
