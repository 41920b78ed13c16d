// The metadata of a CHD: the linked list of tagged entries, walked with a
// bound, and the CD track table its CHT2, CHTR or CHCD entries give. CHDs of
// other media (GD-ROM, DVD, hard disk, laserdisc) are told apart and refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/system_file.h"

class LayoutRefusal;

// One track of a CD CHD, as its CHT2/CHTR/CHCD metadata describes it.
struct ChdTrack {
  int Number = 0;
  // "MODE1", "MODE1_RAW", "MODE2", "MODE2_FORM1", "MODE2_FORM2",
  // "MODE2_FORM_MIX", "MODE2_RAW", "AUDIO"
  std::string Type;
  std::string Subtype;         // "NONE", "RW", "RW_RAW"
  std::uint32_t DataSize = 0;  // sector bytes stored at the start of each 2448-byte frame
  std::uint32_t SubSize = 0;   // subcode bytes stored after them
  std::int64_t Frames = 0;     // FRAMES, a held pregap included
  std::int64_t Pregap = 0;
  bool PregapHeld = false;  // the pregap type begins with V: its frames are in the data
  std::string PregapType;
  std::int64_t Postgap = 0;
  std::int64_t FirstFrame = 0;  // its first frame in the logical data (tracks padded to 4 frames)
};

// More frames than any CD has, padding of 99 tracks included.
inline constexpr std::int64_t MaxChdFrames = 450000 + 3 * 99;

// The tracks of the CHD whose metadata list begins at `firstEntry` (0: no
// metadata), numbered 1, 2, ... in list order, each with its first frame.
std::vector<ChdTrack> ReadChdTracks(SystemFile file, std::uint64_t fileSize, std::uint64_t firstEntry,
                                    const LayoutRefusal& refuse);

// The track a CHT2 (`withGaps`) or CHTR entry's text describes.
ChdTrack ParseChdTrackText(const std::string& text, bool withGaps, const LayoutRefusal& refuse);
