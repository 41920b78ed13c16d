/*
 * Builds an output file name by cutting the template at the extension of its last path component
 * and putting a number between the halves.
 */
#include "disc/model/track_names.h"

#include <cstdio>
#include <string>

#include "base/name_rules.h"
#include "base/run_settings.h"

namespace {

void MakeOutputNameWith(const std::string& insert) {
  const std::string& name = RunSettings.OutputNameTemplate;
  std::size_t componentEnd;
  const std::size_t componentStart = LastComponentStart(name, &componentEnd);
  std::size_t dot = name.rfind('.', componentEnd == 0 ? 0 : componentEnd - 1);
  // A dot ahead of the component belongs to a directory: out.d/clip has its dot at 3 and its
  // component at 6, so row 2 gives out.d/clip02.
  if (dot == std::string::npos || dot < componentStart) dot = name.size();
  RunSettings.OutputName = name.substr(0, dot) + insert + name.substr(dot);
}

}  // namespace

void MakeTrackOutputName(int track) {
  char number[16];
  std::snprintf(number, sizeof number, "%.2d", track);
  MakeOutputNameWith(std::string(number, 2));
}

void MakeItemOutputName(int item) {
  char text[32];
  std::snprintf(text, sizeof text, "-item%.4d", item);
  MakeOutputNameWith(text);
}
