/*
 * Builds small Video CD images for tests by running ffmpeg and vcdxbuild in a directory the caller
 * supplies. AuthorDisc encodes the movies and any segment clips first, then assembles an XML
 * description from the string helpers and hands it to vcdxbuild, which needs all those clips in
 * place. Movies become sequence items with entry points, while stills and motion clips become
 * segment items whose numbers are also reported in the AuthoredDisc. Failures are gtest fatal
 * assertions, so a caller must check for them before using the disc.
 */
#include "tests/support/authored_discs.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const char* const Header =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE videocd PUBLIC \"-//GNU//DTD VideoCD//EN\" \"http://www.gnu.org/software/vcdimager/videocd.dtd\">\n";
const char* const Info =
    "<info><album-id/><volume-count>1</volume-count><volume-number>1</volume-number><restriction>0</restriction>"
    "</info>\n<pvd><volume-id>VIDEOCD</volume-id><system-id>CD-RTOS CD-BRIDGE</system-id><application-id/>"
    "<preparer-id/><publisher-id/></pvd>\n";

// A PAL clip of the test picture with a tone: `target` pal-vcd or pal-svcd.
std::string Clip(const std::string& name, const char* target, const char* size, const char* seconds, bool audio) {
  std::string command = std::string("ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=") + size +
                        ":rate=25";
  // The tone is a second input, so it has to come before the output options that follow.
  if (audio) command += " -f lavfi -i sine=frequency=440:sample_rate=44100";
  command += std::string(" -t ") + seconds + " -target " + target + (audio ? "" : " -an") + " " + name;
  return command;
}

// A still picture `name`: one frame, its video stream renumbered from E0 to
// `id` (in the packets and the system header), the stream id that marks a
// normal (E1) or a high-resolution (E2) still.
void MakeStill(const std::string& dir, const std::string& name, const char* target, const char* size,
               std::uint8_t id) {
  // The one-frame limit travels in the seconds argument, which Clip pastes into the command after
  // -t.
  ASSERT_TRUE(RunTool(Clip("frame.mpg", target, size, "1 -frames:v 1", false), dir));
  Bytes stream = ReadFile(dir + "/frame.mpg");
  for (std::size_t i = 0; i + 4 <= stream.size(); ++i) {
    if (stream[i] != 0 || stream[i + 1] != 0 || stream[i + 2] != 1) continue;
    if (stream[i + 3] == 0xE0) stream[i + 3] = id;
    if (stream[i + 3] != 0xBB || i + 6 > stream.size()) continue;
    // The two length bytes count from byte 6, and the three-byte stream entries start at byte 12.
    // A length of 12 gives entries at 12 and 15 and an end at 18; the minimum keeps a cut-off
    // header inside the buffer.
    const std::size_t end = std::min(stream.size(), i + 6 + (stream[i + 4] << 8 | stream[i + 5]));
    for (std::size_t at = i + 12; at < end; at += 3)
      if (stream[at] == 0xE0) stream[at] = id;
  }
  WriteFile(dir + "/" + name, stream);
}

// The two movies, each with entry points at `firstEntries` and
// `secondEntries` (seconds into it) besides its start.
std::string Movies(const std::vector<const char*>& firstEntries, const std::vector<const char*>& secondEntries) {
  std::string xml = "<sequence-items>\n";
  // Counts on across both movies to keep ids unique: two entries in the first and one in the
  // second give e1, e2 and e3.
  int entry = 0;
  for (const auto* entries : {&firstEntries, &secondEntries}) {
    const std::string number = std::to_string(entries == &firstEntries ? 1 : 2);
    xml += "<sequence-item src=\"movie" + number + ".mpg\" id=\"seq-" + number + "\">";
    for (const char* time : *entries) xml += "<entry id=\"e" + std::to_string(++entry) + "\">" + time + "</entry>";
    xml += "</sequence-item>\n";
  }
  return xml + "</sequence-items>\n";
}

std::string Segments(const std::vector<AuthoredItem>& items) {
  std::string xml = "<segment-items>\n";
  for (const AuthoredItem& item : items)
    xml += "<segment-item src=\"" + item.clip + "\" id=\"item-" + std::to_string(item.number) + "\"/>\n";
  return xml + "</segment-items>\n";
}

}  // namespace

const char* AuthoredKindName(AuthoredKind kind) {
  switch (kind) {
    case AuthoredKind::VideoCd2: return "VideoCd2";
    case AuthoredKind::SuperVideoCd: return "SuperVideoCd";
    case AuthoredKind::VideoCd11: return "VideoCd11";
  }
  return "?";
}

bool CanAuthorDiscs() { return Installed("ffmpeg") && Installed("vcdxbuild"); }

void AuthorDisc(AuthoredKind kind, const std::string& dir, AuthoredDisc& disc) {
  // Also drops items left from an earlier use of the same object.
  disc = {dir + "/disc.cue", {}};
  const bool super = kind == AuthoredKind::SuperVideoCd;
  const char* target = super ? "pal-svcd" : "pal-vcd";
  const char* size = super ? "480x576" : "352x288";
  // The Video CD 2.0's first movie is long enough for two chapters after
  // its first.
  ASSERT_TRUE(RunTool(Clip("movie1.mpg", target, size, kind == AuthoredKind::VideoCd2 ? "2" : "1", true), dir));
  ASSERT_TRUE(RunTool(Clip("movie2.mpg", target, size, "1", true), dir));
  std::string xml = Header;
  if (kind == AuthoredKind::VideoCd2) {
    ASSERT_TRUE(RunTool(Clip("motion.mpg", target, size, "2.2", true), dir));
    // A fatal assertion only leaves MakeStill itself; this wrapper makes AuthorDisc stop as well.
    ASSERT_NO_FATAL_FAILURE(MakeStill(dir, "still.mpg", target, size, 0xE1));
    ASSERT_NO_FATAL_FAILURE(MakeStill(dir, "hires.mpg", target, "704x576", 0xE2));
    // A segment holds 150 sectors, two seconds at 75 per second. The 2.2 second clip therefore
    // fills segments 1 and 2, and the first still gets number 3.
    disc.items = {{"motion.mpg", 1}, {"still.mpg", 3}, {"hires.mpg", 4}};
    xml += "<videocd xmlns=\"http://www.gnu.org/software/vcdimager/1.0/\" class=\"vcd\" version=\"2.0\">\n";
  } else if (super) {
    ASSERT_TRUE(RunTool(Clip("motion.mpg", target, size, "1", true), dir));
    ASSERT_NO_FATAL_FAILURE(MakeStill(dir, "still.mpg", target, size, 0xE1));
    disc.items = {{"still.mpg", 1}, {"motion.mpg", 2}};
    xml += "<videocd xmlns=\"http://www.gnu.org/software/vcdimager/1.0/\" class=\"svcd\" version=\"1.0\">\n";
  } else {
    xml += "<videocd xmlns=\"http://www.gnu.org/software/vcdimager/1.0/\" class=\"vcd\" version=\"1.1\">\n";
  }
  xml += Info;
  // The 1.1 disc has no items, so its XML carries no segment element at all.
  if (!disc.items.empty()) xml += Segments(disc.items);
  const std::vector<const char*> firstEntries =
      kind == AuthoredKind::VideoCd2 ? std::vector<const char*>{"0.5", "1.2"} : std::vector<const char*>{"0.5"};
  xml += Movies(firstEntries, {"0.5"}) + "</videocd>\n";
  WriteText(dir + "/disc.xml", xml);
  ASSERT_TRUE(RunTool("vcdxbuild -c disc.cue -b disc.bin disc.xml", dir));
}
