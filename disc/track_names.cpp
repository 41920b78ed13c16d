/*
 * Builds one row's output name from the template, which itself stays unchanged for the next row.
 */
#include "disc/track_names.h"

#include <cstdio>
#include <string>

#include "base/name_rules.h"
#include "base/run_settings.h"

void MakeTrackOutputName(int track) {
  const std::string& name = RunSettings.OutputNameTemplate;
  std::size_t componentEnd;
  const std::size_t componentStart = LastComponentStart(name, &componentEnd);
  std::size_t dot = name.rfind('.', componentEnd == 0 ? 0 : componentEnd - 1);
  // Without a dot in the last component the number goes at the end: out.d/clip gives out.d/clip02.
  if (dot == std::string::npos || dot < componentStart) dot = name.size();
  char number[16];
  std::snprintf(number, sizeof number, "%.2d", track);
  RunSettings.OutputName = name.substr(0, dot) + std::string(number, 2) + name.substr(dot);
}
