/*
 * Tells a FIFO by its mode; a path that stat cannot examine gives false.
 */
#include "base/file_kind.h"

#include <sys/stat.h>

bool NamesFifo(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
}
