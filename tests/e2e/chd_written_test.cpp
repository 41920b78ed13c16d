// CHD images that the tests write themselves, in the layouts chdman 0.251
// cannot write (v5 cdzs and zstd, v4 and v3 with zlib hunks): each gives
// exactly what chdman's own CHD of the same disc gives, in every conversion.
// Damaged images: what is wrong in the header, the map or the metadata is
// refused before any output, naming the fault; a hunk that fails in the
// middle of a disc ends the run with status 1 and leaves an existing output
// as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <cctype>

#include "tests/support/authored_discs.h"
#include "tests/support/chd_discs.h"
#include "tests/support/chd_samples.h"
#include "tests/support/chd_writer.h"
#include "tests/support/disc_runs.h"
#include "tests/support/expected.h"
#include "tests/support/fixtures.h"
#include "tests/support/run_sorvela.h"

namespace {

// Both kinds of test here take one path: MakeDisc leaves disc.cue and disc.bin in a scratch
// folder, WrittenImage builds a ChdFileModel from them, a function from a table changes that
// model, and ChdBytes turns it into the file. WrittenChd uses changes that keep the disc the same,
// and compares status, printed text and files with a run on chdman's image. DamagedWrittenChd and
// FailingHunk use changes that spoil the image, and compare the program's message with the table's
// text. The disc has to exist before the model is built, and the model has to be changed before it
// becomes bytes.
const std::string Samples = SORVELA_SHARED_SAMPLES;

// Built from the iterator range, not from a C string, so zero bytes are kept: a track's metadata
// text ends in a NUL, which has to survive the trip through a string and back in OlderTrackText
// and EditTrack.
std::string TextOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A disc as a sheet of one BIN, disc.cue and disc.bin in the folder given:
// one of the CHD discs, or the audio sample's disc, whose silent pregap
// gives copied and mini hunks.
enum class Disc { Sample, SampleWithoutPregaps, Items, AudioVideo, Silence };

// The sample disc's sheet without its INDEX 00 lines: each pregap is the end
// of the track before.
void WriteSampleWithoutPregaps(const std::string& dir) {
  // Only the sheet is rewritten after this; the BIN keeps the sectors of the pregaps, so the disc
  // stays the same length and only the track boundaries move.
  WriteChdDisc(ChdDisc::Sample, dir, "disc");
  std::istringstream lines(TextOf(ReadFile(dir + "/disc.cue")));
  std::string sheet, line;
  // getline drops the line's end, so it is put back on each line that is kept.
  while (std::getline(lines, line))
    if (line.find("INDEX 00") == std::string::npos) sheet += line + "\n";
  WriteText(dir + "/disc.cue", sheet);
}

// Whatever the disc, the names are disc.cue and disc.bin, which WrittenImage and the chdman
// createcd command rely on. The switch has no default, so a new Disc value needs a case of its own
// here.
void MakeDisc(Disc disc, const std::string& dir) {
  switch (disc) {
    case Disc::Sample: WriteChdDisc(ChdDisc::Sample, dir, "disc"); break;
    case Disc::SampleWithoutPregaps: WriteSampleWithoutPregaps(dir); break;
    case Disc::Items: WriteChdDisc(ChdDisc::Items, dir, "disc"); break;
    case Disc::AudioVideo: WriteChdDisc(ChdDisc::AudioVideo, dir, "disc"); break;
    case Disc::Silence:
      // The disc comes out of a shared sample, so a test that asks for it first has to skip where
      // the samples or chdman are absent.
      EXPECT_TRUE(RunTool("chdman extractcd -i " + Samples + "/chd/av_cdfl.chd -o disc.cue -ob disc.bin", dir));
      break;
  }
}

// A change to a written image that leaves it sound: of its logical data.
using Variation = void (*)(ChdFileModel& image, const Bytes& logical);

// Needs the disc.cue and disc.bin of MakeDisc in `dir`. A hunk of 8 frames is 8 * 2448 = 19584
// bytes, the size the messages for damaged images quote.
ChdFileModel WrittenImage(const std::string& dir, ChdLayout layout, int hunkFrames = 8, Variation vary = nullptr) {
  const Bytes bin = ReadFile(dir + "/disc.bin");
  // A CUE sheet gives only where tracks begin, so the BIN's size goes in as well to settle where
  // the last one ends.
  const std::vector<ChdDiscTrack> tracks = ChdTracksOfSheet(TextOf(ReadFile(dir + "/disc.cue")), bin.size());
  ChdFileModel image = ChdOf(bin, tracks, layout, hunkFrames);
  // The change comes after the whole image is built, and gets the logical data of the same tracks,
  // so hunks it replaces still hold the same disc.
  if (vary) vary(image, ChdLogicalData(bin, tracks));
  return image;
}

// Puts raw hunks among compressed ones, so that one run reads both kinds from the same map.
void StoreEveryThirdHunk(ChdFileModel& image, const Bytes& logical) { StoreChdHunks(image, logical, 3); }

// The v5 map's types coded as runs, as chdman codes them.
void TypeRuns(ChdFileModel& image, const Bytes&) { image.typeRuns = true; }

// The older track text (CHTR), which ends after FRAMES: for a disc without
// pregaps it says what CHT2 says.
void OlderTrackText(ChdFileModel& image, const Bytes&) {
  // Each entry has to be a CHT2 text with a PREGAP field: without one, find gives npos and erase
  // throws std::out_of_range.
  for (ChdMetadata& entry : image.metadata) {
    std::string text = TextOf(entry.data);
    // The count stops one short of the end, which leaves the closing NUL in place: "... FRAMES:300
    // PREGAP:0 ..." and its NUL become "... FRAMES:300" and the NUL.
    text.erase(text.find(" PREGAP:"), text.size() - text.find(" PREGAP:") - 1);
    entry.tag = ChdFourCc("CHTR");
    entry.data.assign(text.begin(), text.end());
  }
}

// v3/v4 hunks flagged as having no CRC, and no end marker after the map: as
// MAME reads them.
void NoHunkCrcsNoEndMarker(ChdFileModel& image, const Bytes&) {
  // The stored CRC is cleared along with the flag, so a reader that ignored the flag and compared
  // anyway would report a failure for a hunk whose real CRC is not 0.
  for (ChdHunk& hunk : image.hunks) hunk.crcChecked = false, hunk.crc = 0;
  image.endOfListCookie = false;
}

// Every file of a folder with its bytes.
std::map<std::string, Bytes> FilesWithBytes(const std::string& dir) {
  // Keyed by the bare file name, not the path, so that two folders can be compared; the map also
  // puts the names in order, which directory_iterator does not promise.
  std::map<std::string, Bytes> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    files[entry.path().filename().string()] = ReadFile(entry.path().string());
  return files;
}

// Where each of two folders of files first differ.
std::string FirstDifference(const std::map<std::string, Bytes>& theirs, const std::map<std::string, Bytes>& ours) {
  // The first loop finds files that are absent or differ, going by the names in `theirs`; a file
  // that only `ours` has would pass it unseen, hence the second loop.
  for (const auto& [name, bytes] : theirs) {
    const auto other = ours.find(name);
    if (other == ours.end()) return name + " is missing";
    // With both ends given, mismatch stops at the shorter file instead of reading past it.
    const auto [at, _] = std::mismatch(bytes.begin(), bytes.end(), other->second.begin(), other->second.end());
    // The size test catches a file that is the beginning of the other. For 10 bytes against 12
    // that start alike, `at` is at the end and only the sizes differ, and the text says offset 10
    // (10 and 12 bytes).
    if (at != bytes.end() || bytes.size() != other->second.size())
      return name + " differs at offset " + std::to_string(at - bytes.begin()) + " (" + std::to_string(bytes.size()) +
             " and " + std::to_string(other->second.size()) + " bytes)";
  }
  for (const auto& entry : ours)
    if (!theirs.count(entry.first)) return entry.first + " is written besides";
  // Reached only when both folders hold the same names with the same bytes.
  return "";
}

// The conversions of a disc that succeed on it: the audio sample's data
// track is cut from a Video CD whose entry points lie in tracks it does not
// have, so -items refuses it, and it holds no MPEG stream for a DAT file.
std::vector<std::vector<std::string>> ConversionsOf(Disc disc) {
  // Each entry is the start of a command line, to which the test adds the image and the output
  // name. Each has to succeed on chdman's image, as the test expects status 0 there; a conversion
  // that the disc refuses does not belong in the list.
  std::vector<std::vector<std::string>> conversions{{"-cue2mpg"}, {"-cue2mpg", "-fix"}, {"-cue2raw"}, {"-cue2raw", "-track2"}};
  if (disc != Disc::Silence)
    conversions.insert(conversions.end(), {{"-cue2dat"}, {"-cue2mpg", "-items"}, {"-cue2dat", "-items"}});
  return conversions;
}

// The output with the elapsed times of the progress lines left out: they
// depend on how fast the machine is.
std::string WithoutTimes(std::string out) {
  // The pattern is matched character by character: "[00:01:23]" becomes "[time]", while "[00:01]"
  // or another bracketed text stays and is still compared.
  const std::string pattern = "[00:00:00]";  // digits where the zeros are
  for (std::size_t at = out.find('['); at != std::string::npos; at = out.find('[', at + 1)) {
    // Fewer than ten characters are left, so neither this bracket nor a later one can begin a
    // time.
    if (out.size() - at < pattern.size()) break;
    bool time = true;
    // The cast to unsigned char is needed because the output can hold bytes such as 0xFE in its
    // progress lines, and isdigit is undefined for a negative value other than EOF.
    for (std::size_t i = 0; i < pattern.size(); ++i)
      time = time && (pattern[i] == '0' ? std::isdigit(static_cast<unsigned char>(out[at + i])) != 0 : out[at + i] == pattern[i]);
    // The text gets shorter here, but the search goes on from the character after `at`, which is
    // inside the new "[time]" and holds no further bracket.
    if (time) out.replace(at, pattern.size(), "[time]");
  }
  return out;
}

// One image to write and the disc it holds. The expected result is not part of the case, since it
// comes from running the program on chdman's image of that disc.
struct WrittenCase {
  const char* name;
  ChdLayout layout;
  // In frames of 2448 bytes, not in bytes: 2 is a hunk of 4896 bytes, 27 one of 66096.
  int hunkFrames;
  Disc disc;
  // Null leaves the image as ChdOf built it. A function given here must not change what the disc
  // says, or the comparison with chdman's image fails.
  Variation vary = nullptr;
};

class WrittenChd : public testing::TestWithParam<WrittenCase> {};

// Each conversion runs twice with the same arguments, once beside each image, and everything the
// two runs leave is compared: status, text and files.
TEST_P(WrittenChd, GivesWhatChdmansChdGives) {
  const WrittenCase& written = GetParam();
  // Only this disc is taken from the shared samples, so the other cases still run where those are
  // absent.
  if (written.disc == Disc::Silence) {
    SKIP_WITHOUT_CHD_SAMPLES();
  }
  if (!CanMakeChds()) GTEST_SKIP() << "chdman is not installed";
  if (written.disc == Disc::Items && !CanAuthorDiscs()) GTEST_SKIP() << "ffmpeg or vcdxbuild is not installed";
  ScratchDir dir;
  MakeDisc(written.disc, dir.path());
  // The images go into two folders under the same name, so both runs can be given "../disc.chd"
  // and print the same file name.
  std::filesystem::create_directory(dir / "theirs");
  std::filesystem::create_directory(dir / "ours");
  ASSERT_TRUE(RunTool("chdman createcd -i disc.cue -o theirs/disc.chd", dir.path()));
  // Reads the same disc.cue and disc.bin that chdman has just read, so any difference in the
  // results comes from the image's layout.
  WriteFile(dir / "ours/disc.chd", ChdBytes(WrittenImage(dir.path(), written.layout, written.hunkFrames, written.vary)));
  const std::vector<std::vector<std::string>> conversions = ConversionsOf(written.disc);
  for (std::size_t c = 0; c < conversions.size(); ++c) {
    std::vector<std::string> args = conversions[c];
    // The paths are relative to the folder of the run; absolute ones could put "theirs" or "ours"
    // into the output and make equal runs differ.
    args.insert(args.end(), {"../disc.chd", "out"});
    std::map<std::string, RunResult> runs;
    for (const char* side : {"theirs", "ours"}) {
      // The inner parentheses make a std::string first, as two C strings cannot be added.
      // Conversion 0 runs in theirs/0 and ours/0: with a new folder each time, no file of an
      // earlier conversion can stand in for one that was not written.
      const std::string folder = dir / (side + ("/" + std::to_string(c)));
      std::filesystem::create_directory(folder);
      runs[side] = RunSorvela(args, folder);
    }
    const std::string command = testing::PrintToString(args);
    // Checked for chdman's image by itself, because two runs that fail alike would otherwise pass
    // the comparisons below.
    EXPECT_EQ(runs["theirs"].status, 0) << command << "\n" << runs["theirs"].out;
    EXPECT_EQ(runs["ours"].status, runs["theirs"].status) << command;
    EXPECT_EQ(WithoutTimes(runs["ours"].out), WithoutTimes(runs["theirs"].out)) << command;
    EXPECT_EQ(FirstDifference(FilesWithBytes(dir / ("theirs/" + std::to_string(c))),
                              FilesWithBytes(dir / ("ours/" + std::to_string(c)))),
              "")
        << command;
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, WrittenChd,
                         testing::Values(WrittenCase{"CdzsSample", ChdLayout::V5Cdzs, 8, Disc::Sample},
                                         WrittenCase{"CdzsItems", ChdLayout::V5Cdzs, 8, Disc::Items},
                                         WrittenCase{"CdzsAudioVideo", ChdLayout::V5Cdzs, 8, Disc::AudioVideo},
                                         WrittenCase{"CdzsSilence", ChdLayout::V5Cdzs, 8, Disc::Silence},
                                         WrittenCase{"CdzsLargeHunksSample", ChdLayout::V5Cdzs, 27, Disc::Sample},
                                         WrittenCase{"CdzsSmallHunksSilence", ChdLayout::V5Cdzs, 2, Disc::Silence},
                                         WrittenCase{"CdzsTypeRunsSilence", ChdLayout::V5Cdzs, 8, Disc::Silence, TypeRuns},
                                         WrittenCase{"NoneSample", ChdLayout::V5None, 8, Disc::Sample},
                                         WrittenCase{"NoneSilence", ChdLayout::V5None, 8, Disc::Silence},
                                         WrittenCase{"ZstdSample", ChdLayout::V5Zstd, 8, Disc::Sample},
                                         WrittenCase{"ZstdAudioVideo", ChdLayout::V5Zstd, 8, Disc::AudioVideo},
                                         WrittenCase{"V4Items", ChdLayout::V4Zlib, 8, Disc::Items},
                                         WrittenCase{"V4AudioVideo", ChdLayout::V4Zlib, 8, Disc::AudioVideo},
                                         WrittenCase{"V4Silence", ChdLayout::V4Zlib, 8, Disc::Silence},
                                         WrittenCase{"V3Sample", ChdLayout::V3Zlib, 2, Disc::Sample},
                                         WrittenCase{"V3Silence", ChdLayout::V3Zlib, 8, Disc::Silence},
                                         WrittenCase{"CdzsStoredHunks", ChdLayout::V5Cdzs, 8, Disc::Sample, StoreEveryThirdHunk},
                                         WrittenCase{"V4StoredHunks", ChdLayout::V4Zlib, 8, Disc::Silence, StoreEveryThirdHunk},
                                         WrittenCase{"V4WithoutHunkCrcs", ChdLayout::V4Zlib, 8, Disc::Sample,
                                                     NoHunkCrcsNoEndMarker},
                                         WrittenCase{"V3OlderTrackText", ChdLayout::V3Zlib, 8, Disc::SampleWithoutPregaps,
                                                     OlderTrackText},
                                         WrittenCase{"CdzsOlderTrackText", ChdLayout::V5Cdzs, 8,
                                                     Disc::SampleWithoutPregaps, OlderTrackText}),
                         [](const auto& info) { return std::string(info.param.name); });

// A damaged image: the sample disc written in `layout` (8 frames a hunk, 169
// hunks; tracks of 300, 447 and 598 frames), then changed.
struct DamagedChd {
  const char* name;
  ChdLayout layout;
  // Works on the model before it is written, so a case can set one header field, map entry or
  // metadata entry without knowing where it lies in the file.
  std::function<void(ChdFileModel&)> damage;
  // Without the closing full stop, which FailingHunk adds itself.
  std::string problem;  // after "Error in CHD image!  disc.chd: "
};

// Track entry `index` with `from` in its text replaced by `to`.
void EditTrack(ChdFileModel& image, std::size_t index, const std::string& from, const std::string& to) {
  // `index` counts from 0, so 2 is track 3. The first match is replaced, and `from` has to occur
  // in the text: otherwise find gives npos and replace throws std::out_of_range. The new text may
  // be longer or shorter, as in TRACK:3 to TRACK:100.
  std::string text = TextOf(image.metadata.at(index).data);
  text.replace(text.find(from), from.size(), to);
  image.metadata[index].data.assign(text.begin(), text.end());
}

ChdMetadata Entry(const char (&tag)[5], const std::string& text) { return ChdTextEntry(ChdFourCc(tag), text); }

// 2^40 is 1099511627776, far past a file of about 440 KB. It needs more than 32 bits: cut to 32 it
// would be 0, an offset inside the file, so the number in the messages also shows that the whole
// offset was read.
constexpr std::uint64_t Far = 1ull << 40;
constexpr ChdLayout Cdzs = ChdLayout::V5Cdzs, V4 = ChdLayout::V4Zlib, V3 = ChdLayout::V3Zlib;

const std::vector<DamagedChd> DamagedChds{
    // The header.
    {"VersionTwo", Cdzs, [](ChdFileModel& i) { i.version = 2; },
     "it is a CHD of version 2, which holds hard disk images; versions 3, 4 and 5 are read"},
    {"VersionSix", Cdzs, [](ChdFileModel& i) { i.version = 6; }, "it is a CHD of version 6; versions 3, 4 and 5 are read"},
    {"HeaderLength", Cdzs, [](ChdFileModel& i) { i.headerLength = 108; },
     "its version 5 header gives its length as 108 bytes, not 124"},
    {"V4HeaderLength", V4, [](ChdFileModel& i) { i.headerLength = 124; },
     "its version 4 header gives its length as 124 bytes, not 108"},
    {"HunkSizeZero", Cdzs, [](ChdFileModel& i) { i.hunkBytes = 0; }, "its header gives a hunk size of 0 bytes"},
    {"HunkSizeHuge", Cdzs, [](ChdFileModel& i) { i.hunkBytes = 0x7FFFFFF0; }, 
     "its hunks of 2147483632 bytes are larger than the 1048576 bytes read"},
    {"V3HunkSizeZero", V3, [](ChdFileModel& i) { i.hunkBytes = 0; }, "its header gives a hunk size of 0 bytes"},
    {"HunkSizeNotFrames", Cdzs, [](ChdFileModel& i) { i.hunkBytes += 16; },
     "its hunks of 19600 bytes do not hold whole 2448-byte frames"},
    {"UnitSize", Cdzs, [](ChdFileModel& i) { i.unitBytes = 2048; }, "its units are 2048 bytes, not the 2448 of a CD frame"},
    {"LogicalSizeZero", Cdzs, [](ChdFileModel& i) { i.logicalBytes = 0; }, "it holds no data (a logical size of 0 bytes)"},
    {"LogicalSizeHuge", Cdzs, [](ChdFileModel& i) { i.logicalBytes = 1ull << 50; }, 
     "its logical size of 1125899906842624 bytes is more than a CD holds"},
    {"LogicalSizeShortOfTheTracks", Cdzs, [](ChdFileModel& i) { i.logicalBytes = 1345 * 2448; },
     "its tracks take 1346 frames, more than the 1345 of its logical data"},
    {"LogicalSizeEndsInTheLastFrame", Cdzs, [](ChdFileModel& i) { i.logicalBytes = 1346 * 2448 - 100; },
     "its tracks take 1346 frames, more than the 1345 of its logical data"},
    {"LogicalSizePastTheHunks", Cdzs, [](ChdFileModel& i) { i.logicalBytes += 10 * i.hunkBytes; }, 
     "the hunk map's bit stream of 727 bytes ends before its last entry"},
    {"V4HunkCount", V4, [](ChdFileModel& i) { i.totalHunks -= 1; },
     "its header counts 168 hunks, where 3299904 bytes of 19584-byte hunks take 169"},
    {"MapPastTheFile", Cdzs, [](ChdFileModel& i) { i.mapOffset = Far; }, 
     "the hunk map (16 bytes at offset 1099511627776) runs past the end of the file, 439751 bytes"},
    {"MetadataPastTheFile", Cdzs, [](ChdFileModel& i) { i.metadataOffset = Far; }, 
     "the metadata entry at offset 1099511627776 runs past the end of the file, 439751 bytes"},
    {"UnknownCodec", Cdzs, [](ChdFileModel& i) { i.codecs[0] = ChdFourCc("abcd"); }, "it names the codec abcd, which is not read"},
    {"CodecAfterAnEmptySlot", Cdzs, [](ChdFileModel& i) { i.codecs[2] = ChdFourCc("zlib"); },
     "its codec slot 2 names zlib after an empty slot"},
    {"Parent", Cdzs, [](ChdFileModel& i) { i.parentSha1[0] = 0xAB; }, 
     "it holds only what differs from its parent CHD (SHA-1 ab00000000000000000000000000000000000000), which is not read; a CHD that holds the whole disc is"},
    {"V4Parent", V4, [](ChdFileModel& i) { i.flags = 1, i.parentSha1[19] = 0x01; }, 
     "it holds only what differs from its parent CHD (SHA-1 0000000000000000000000000000000000000001), which is not read; a CHD that holds the whole disc is"},
    {"V3UnknownCompression", V3, [](ChdFileModel& i) { i.compression = 7; }, "it names the compression 7, which is not read"},
    {"V4LaserdiscCompression", V4, [](ChdFileModel& i) { i.compression = 3; },
     "its hunks are in A/V Huffman compression, that of laserdisc images"},
    // The map.
    {"FirstHunkPastTheFile", Cdzs, [](ChdFileModel& i) { i.firstHunkOffset = Far; }, 
     "hunk 0 (92 bytes at offset 1099511627776) runs past the end of the file, 439751 bytes"},
    {"LastHunkPastTheFile", Cdzs, [](ChdFileModel& i) { i.hunks.back().length = i.hunkBytes; }, 
     "hunk 168 (19584 bytes at offset 438934) runs past the end of the file, 439772 bytes"},
    // A stored hunk takes a whole hunk from its offset, whatever the bytes the file holds there.
    {"StoredHunkPastTheFile", Cdzs, [](ChdFileModel& i) { i.hunks.back().kind = ChdHunk::Kind::Stored; },
     "hunk 168 (19584 bytes at offset 438934) runs past the end of the file, 439749 bytes"},
    {"CompressedLongerThanAHunk", Cdzs, [](ChdFileModel& i) { i.hunks[3].length = i.hunkBytes + 1; },
     "hunk 3 takes 19585 bytes compressed, more than the 19584 of a hunk"},
    {"EmptySlotUsed", Cdzs, [](ChdFileModel& i) { i.hunks[5].slot = 1; },
     "hunk 5 is compressed with the codec of slot 1, which the header leaves empty"},
    {"CopyOfALaterHunk", Cdzs, [](ChdFileModel& i) { i.hunks[3].kind = ChdHunk::Kind::Self, i.hunks[3].ref = 4; },
     "hunk 3 copies hunk 4, which does not come before it"},
    {"CopyOfItself", Cdzs, [](ChdFileModel& i) { i.hunks[3].kind = ChdHunk::Kind::Self, i.hunks[3].ref = 3; },
     "hunk 3 copies hunk 3, which does not come before it"},
    {"ParentHunkWithoutAParent", Cdzs, [](ChdFileModel& i) { i.hunks[3].kind = ChdHunk::Kind::Parent; },
     "hunk 3 is to be read from a parent CHD, which the header does not name"},
    {"UndefinedMapType", Cdzs, [](ChdFileModel& i) { i.hunks[3].type = 14; }, "hunk 3 has the map type 14, which is not defined"},
    {"MapCrc", Cdzs, [](ChdFileModel& i) { i.mapCrc = 0; }, 
     "the hunk map's CRC is 0x0000, its entries give 0x8679"},
    {"HuffmanTreeNotACode", Cdzs, [](ChdFileModel& i) { i.typeCodeLengths = std::array<std::uint8_t, 16>{2}; },
     "the hunk map's Huffman tree does not form a code"},
    {"V4HunkPastTheFile", V4, [](ChdFileModel& i) { i.hunks[3].offset = Far; }, 
     "hunk 3 (211 bytes at offset 1099511627776) runs past the end of the file, 444339 bytes"},
    {"V4CompressedLongerThanAHunk", V4, [](ChdFileModel& i) { i.hunks[3].length = i.hunkBytes + 1; },
     "hunk 3 takes 19585 bytes compressed, more than the 19584 of a hunk"},
    {"V3CopyOfALaterHunk", V3, [](ChdFileModel& i) { i.hunks[3].kind = ChdHunk::Kind::Self, i.hunks[3].ref = 7; },
     "hunk 3 copies hunk 7, which does not come before it"},
    {"V4SecondaryCodec", V4, [](ChdFileModel& i) { i.hunks[3].type = 6; },
     "hunk 3 is compressed with a secondary codec, which is not read"},
    {"V3InvalidMapType", V3, [](ChdFileModel& i) { i.hunks[3].type = 0; }, "hunk 3 has the map type 0, which is not defined"},
    {"V4ParentHunkWithoutAParent", V4, [](ChdFileModel& i) { i.hunks[3].kind = ChdHunk::Kind::Parent; },
     "hunk 3 is to be read from a parent CHD, which the header does not name"},
    // The metadata.
    {"MetadataLoop", Cdzs, [](ChdFileModel& i) { i.metadata[2].nextEntry = 0; }, 
     "the metadata list comes back to its entry at offset 124"},
    {"MetadataPointsAtItself", Cdzs, [](ChdFileModel& i) { i.metadata[1].nextEntry = 1; }, 
     "the metadata list comes back to its entry at offset 230"},
    {"MetadataNextPastTheFile", Cdzs, [](ChdFileModel& i) { i.metadata[1].nextOffset = Far; }, 
     "the metadata entry at offset 1099511627776 runs past the end of the file, 439751 bytes"},
    {"MetadataLengthPastTheFile", V4, [](ChdFileModel& i) { i.metadata[2].length = 0xFFFFFF; }, 
     "the metadata entry at offset 3047 holds 16777215 bytes, past the end of the file"},
    // Entry 2's data begins at byte 359 of the 439751: one byte more than the rest of the file.
    {"MetadataLengthJustPastTheFile", Cdzs, [](ChdFileModel& i) { i.metadata[2].length = 439751 - 359 + 1; },
     "the metadata entry at offset 343 holds 439393 bytes, past the end of the file"},
    {"NoTrackMetadata", Cdzs, [](ChdFileModel& i) { i.metadata.clear(); },
     "it holds no CD track metadata (CHT2, CHTR or CHCD); only CD images are read"},
    {"FramesPastTheData", Cdzs, [](ChdFileModel& i) { EditTrack(i, 2, "FRAMES:598", "FRAMES:5980"); }, 
     "its tracks take 6728 frames, more than the 1348 of its logical data"},
    {"FramesNegative", Cdzs, [](ChdFileModel& i) { EditTrack(i, 2, "FRAMES:598", "FRAMES:-22"); },
     "the track's FRAMES is \"-22\", not a count"},
    {"NoFrames", Cdzs, [](ChdFileModel& i) { EditTrack(i, 2, "FRAMES:598", "FRAMES:0"); }, "track 3 holds no frames"},
    {"TrackZero", Cdzs, [](ChdFileModel& i) { EditTrack(i, 0, "TRACK:1", "TRACK:0"); }, "the metadata names a track 0"},
    {"TrackPast99", Cdzs, [](ChdFileModel& i) { EditTrack(i, 2, "TRACK:3", "TRACK:100"); }, 
     "the track's TRACK is 100, more than 99"},
    {"TrackNumberSkipped", Cdzs, [](ChdFileModel& i) { EditTrack(i, 2, "TRACK:3", "TRACK:9"); },
     "the metadata gives track 9 where track 3 belongs"},
    {"TrackType", Cdzs, [](ChdFileModel& i) { EditTrack(i, 2, "TYPE:MODE2_RAW", "TYPE:MODE3"); },
     "track 3 has the type \"MODE3\", which is not read"},
    {"PregapPastTheFrames", Cdzs, [](ChdFileModel& i) { EditTrack(i, 2, "PREGAP:150", "PREGAP:700"); },
     "track 3 holds a pregap of 700 frames in its 598 frames, leaving none for the track"},
    {"TrackTextWithoutNul", Cdzs, [](ChdFileModel& i) { i.metadata[2].data.back() = ' '; }, 
     "the CHT2 entry's text does not end in a NUL"},
    {"MixedTrackTexts", V3, [](ChdFileModel& i) { i.metadata[1] = Entry("CHTR", "TRACK:2 TYPE:MODE2_RAW SUBTYPE:NONE FRAMES:447"); },
     "its metadata mixes CHT2 and CHTR track entries"},
    {"GdRom", Cdzs,
     [](ChdFileModel& i) {
       i.metadata = {Entry("CHGD", "TRACK:1 TYPE:MODE1 SUBTYPE:NONE FRAMES:300 PAD:0 PREGAP:0 PGTYPE:MODE1 PGSUB:NONE POSTGAP:0")};
     },
     "it is a GD-ROM image, not a CD; only CD images are read"},
    {"Dvd", Cdzs, [](ChdFileModel& i) { i.metadata = {Entry("DVD ", "")}; }, "it is a DVD image, not a CD; only CD images are read"},
    {"HardDisk", V4, [](ChdFileModel& i) { i.metadata = {Entry("GDDD", "CYLS:100,HEADS:16,SECS:63,BPS:512")}; },
     "it is a hard disk image, not a CD; only CD images are read"},
    {"Laserdisc", Cdzs, [](ChdFileModel& i) { i.metadata.insert(i.metadata.begin(), Entry("AVAV", "")); },
     "it is a laserdisc image, not a CD; only CD images are read"},
};

// Leaves the damaged image disc.chd alone in the folder.
void WriteDamagedChd(const ScratchDir& dir, const DamagedChd& damaged) {
  MakeDisc(Disc::Sample, dir.path());
  // Uses the default of 8 frames a hunk, on which the hunk numbers and sizes in the tables depend.
  ChdFileModel image = WrittenImage(dir.path(), damaged.layout);
  damaged.damage(image);
  WriteFile(dir / "disc.chd", ChdBytes(image));
  // The sheet and BIN can go only now that the image has been built from them. The tests look at
  // what the folder holds after a run, and FailingHunk's list of files has no place for these two.
  std::filesystem::remove(dir / "disc.bin");
  std::filesystem::remove(dir / "disc.cue");
}

class DamagedWrittenChd : public testing::TestWithParam<DamagedChd> {};

// The image comes from the tests' own writer, so there is no skip for a missing chdman as in
// WrittenChd.
TEST_P(DamagedWrittenChd, IsRefusedBeforeAnyOutput) {
  ScratchDir dir;
  WriteDamagedChd(dir, GetParam());
  ExpectRefusedBeforeAnyOutput(dir, "disc.chd", "CHD image!  disc.chd: " + GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(Faults, DamagedWrittenChd, testing::ValuesIn(DamagedChds),
                         [](const auto& info) { return std::string(info.param.name); });

// A hunk that fails as it is decoded, in the middle of the second movie
// (hunk 130 holds frames 1040..1047, the BIN's sectors from 1039 on), and
// data that does not match the raw SHA-1, found once the last hunk is read.
const std::vector<DamagedChd> FailingHunks{
    {"CdzsCrc", Cdzs, [](ChdFileModel& i) { i.hunks[130].crc ^= 1; }, "hunk 130 fails its CRC (disc time 00:13:64)"},
    {"CdzsData", Cdzs, [](ChdFileModel& i) { std::fill(i.hunks[130].data.begin(), i.hunks[130].data.end(), 0xEE); },
     "hunk 130 does not decode (cdzs) (disc time 00:13:64)"},
    {"ZstdData", ChdLayout::V5Zstd, [](ChdFileModel& i) { i.hunks[130].data.resize(40); },
     "hunk 130 does not decode (zstd) (disc time 00:13:64)"},
    {"V4Crc", V4, [](ChdFileModel& i) { i.hunks[130].crc ^= 0x80000000; }, "hunk 130 fails its CRC (disc time 00:13:64)"},
    {"V3Data", V3, [](ChdFileModel& i) { i.hunks[130].data[0] ^= 0xFF; },
     "hunk 130 does not decode (zlib) (disc time 00:13:64)"},
    {"CdzsRawSha1", Cdzs, [](ChdFileModel& i) { i.rawSha1[7] ^= 1; }, "the data does not match the SHA-1 its header records"},
    {"V3RawSha1", V3, [](ChdFileModel& i) { i.rawSha1[0] ^= 1; }, "the data does not match the SHA-1 its header records"},
};

// Takes the same kind of case as DamagedWrittenChd, but these faults get past the checks of
// header, map and metadata, so the run starts and writes files before it fails.
class FailingHunk : public testing::TestWithParam<DamagedChd> {};

TEST_P(FailingHunk, EndsTheRunAndLeavesTheOutputThatWasThere) {
  ScratchDir dir;
  WriteDamagedChd(dir, GetParam());
  // Row 4 is the second movie, the last row. Hunk 130 begins at frame 1040, inside it, and a wrong
  // raw SHA-1 shows only after the last hunk, so in each case the run fails while this row's file
  // is not yet replaced.
  WriteText(dir / "out04.mpg", "the movie of an earlier run");
  RunResult run = RunSorvela({"-cue2mpg", "disc.chd", "out"}, dir.path());
  EXPECT_EQ(run.status, 1);
  // The message has to start a line of its own and be the last thing printed. The disc time in a
  // hunk's message is its first sector in the BIN: frame 1040 less the one frame that pads track 2
  // is 1039, and 13 * 75 + 64 = 1039 gives 00:13:64.
  const std::string message = "\nError in CHD image!  disc.chd: " + GetParam().problem + ".\n";
  EXPECT_TRUE(run.out.ends_with(message)) << run.out;
  // The tracks before it are done and keep their new files; no temporary is left.
  EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"disc.chd", "out01.mpg", "out02.mpg", "out03.mpg", "out04.mpg"}));
  // The list of names alone would not show this, as a file cut short or overwritten would still be
  // called out04.mpg.
  EXPECT_EQ(TextOf(ReadFile(dir / "out04.mpg")), "the movie of an earlier run");
}

INSTANTIATE_TEST_SUITE_P(Faults, FailingHunk, testing::ValuesIn(FailingHunks),
                         [](const auto& info) { return std::string(info.param.name); });

// A DAT file bound for standard output goes out whole or not at all: the
// hunk that fails leaves nothing of it sent, nor any temporary behind.
TEST(FailingHunkOnStandardOutput, SendsNoPartOfTheDatFile) {
  ScratchDir dir;
  WriteDamagedChd(dir, FailingHunks.front());
  std::filesystem::create_directory(dir / "tmp");
  const std::vector<std::string> temporaryFolder =
      TestsWindowsBuild() ? std::vector<std::string>{} : std::vector<std::string>{"/usr/bin/env", "TMPDIR=" + dir / "tmp"};
  RunResult run = RunSorvela({"-cue2dat", "-track4", "disc.chd", "-"}, dir.path(), temporaryFolder);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.ends_with("\nError in CHD image!  disc.chd: " + FailingHunks.front().problem + ".\n")) << run.err;
  EXPECT_EQ(run.out.size(), 0u);
  EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"disc.chd", "tmp"}));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));
}

// A hunk that fails past the first minute of a disc: tracks of 300 and 5,700
// sectors (no padding between them), hunk 700 of 8 frames begins at frame
// 5,600, the BIN's sector 5,600, at 01:14:50.
TEST(FailingHunkDiscTime, PastTheFirstMinute) {
  Bytes bin(6000 * 2352);
  for (std::size_t i = 0; i < bin.size(); ++i) bin[i] = static_cast<std::uint8_t>(i / 2352 * 7 + i % 2352 / 64);
  for (std::size_t sector = 0; sector < 6000; ++sector) PutBig(bin, sector * 2352, sector, 2);  // no hunk a copy
  const std::vector<ChdDiscTrack> tracks{{"MODE2_RAW", 300, 0, false, 0}, {"AUDIO", 5700, 0, false, 0}};
  ChdFileModel image = ChdOf(bin, tracks, ChdLayout::V5Zstd, 8);
  ASSERT_EQ(image.hunks[700].kind, ChdHunk::Kind::Codec);
  image.hunks[700].crc ^= 1;
  ScratchDir dir;
  WriteFile(dir / "disc.chd", ChdBytes(image));
  RunResult run = RunSorvela({"-cue2raw", "disc.chd", "out"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out.ends_with("\nError in CHD image!  disc.chd: hunk 700 fails its CRC (disc time 01:14:50).\n"))
      << run.out;
}

// A hunk of the padding frames after a track (one frame a hunk; the first
// track's 301 frames padded to 304) fails as the whole disc's data is
// checked: its disc time is that of the next track's first sector.
TEST(FailingHunkDiscTime, InThePaddingIsTheNextTracksStart) {
  Bytes bin(601 * 2352);
  for (std::size_t i = 0; i < bin.size(); ++i) bin[i] = static_cast<std::uint8_t>(i / 2352 * 7 + i % 2352 / 64);
  const std::vector<ChdDiscTrack> tracks{{"MODE2_RAW", 301, 0, false, 0}, {"AUDIO", 300, 0, false, 0}};
  ChdFileModel image = ChdOf(bin, tracks, ChdLayout::V5Zstd, 1);
  image.hunks[302] = ChdHunk{};  // a hunk of zeros of its own, stored
  image.hunks[302].data = Bytes(2448);
  image.hunks[302].crc = ChdHunkCrc16(image.hunks[302].data) ^ 1;
  ScratchDir dir;
  WriteFile(dir / "disc.chd", ChdBytes(image));
  RunResult run = RunSorvela({"-cue2raw", "disc.chd", "out"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out.ends_with("\nError in CHD image!  disc.chd: hunk 302 fails its CRC (disc time 00:04:01).\n"))
      << run.out;
}

// A v4 CHD whose track table (CHCD) was written little-endian, its first
// track longer than 65,535 frames (66,051: each byte of the count its own):
// the listing shows the second track where the first one's frames end.
TEST(LittleEndianTrackTable, ListsALongTrackWhole) {
  const std::vector<ChdDiscTrack> tracks{{"MODE2_RAW", 66051, 0, false, 0}, {"AUDIO", 300, 0, false, 0}};
  ChdFileModel image = ChdOf(Bytes(66351 * 2352), tracks, ChdLayout::V4Zlib, 428);
  image.metadata = {ChdDataEntry(ChdFourCc("CHCD"),
                                 ChdTrackTable({{6, 2, 2352, 0, 66051, 1}, {7, 2, 2352, 0, 300, 0}}, true))};
  image.overallSha1 = ChdOverallSha1(image);
  ScratchDir dir;
  WriteFile(dir / "disc.chd", ChdBytes(image));
  RunResult run = RunSorvela({"-cue2raw", "-track1", "disc.chd", "out"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(ListingOf(run.out), ListingHeading + ListingRow(0, "00:00.00", 2352, 0, 66051L * 2352) +
                                    ListingRow(1, "14:40.51", 2352, 66051L * 2352, 66351L * 2352) + "\n");
}

// A CHD of one track with no pregap: one row, the track itself. No run of it
// ends with status 0 having written nothing: it is refused before any output,
// or it writes the track.
TEST(OneTrackChd, NeverCompletesWithNothingWritten) {
  const Bytes bin = RawSectorsOf(MpegStream(300), 0);
  for (const char* type : {"MODE1_RAW", "MODE2_RAW"}) {
    const std::vector<ChdDiscTrack> tracks{{type, 300, 0, false, 0}};
    for (const char* conversion : {"-cue2mpg", "-cue2raw", "-cue2dat"}) {
      SCOPED_TRACE(std::string(type) + " " + conversion);
      ScratchDir dir;
      WriteFile(dir / "disc.chd", ChdBytes(ChdOf(bin, tracks, ChdLayout::V5Cdzs)));
      RunResult run = RunSorvela({conversion, "disc.chd", "out"}, dir.path());
      const std::vector<std::string> files = FilesIn(dir);
      if (run.status == 0) {
        EXPECT_GT(files.size(), 1u) << "completed without writing a file:\n" << run.out;
        for (const std::string& name : files) EXPECT_GT(ReadFile(dir / name).size(), 0u) << name;
      } else {
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_EQ(files, std::vector<std::string>{"disc.chd"});
      }
    }
  }
}

// Of a Mode 1 track alone, cue2raw writes nothing: the disc has no row
// beyond the first.
TEST(OneTrackChd, Mode1TrackIsRefusedAsOneRow) {
  const std::vector<ChdDiscTrack> tracks{{"MODE1_RAW", 300, 0, false, 0}};
  ScratchDir dir;
  WriteFile(dir / "disc.chd", ChdBytes(ChdOf(RawSectorsOf(MpegStream(300), 0), tracks, ChdLayout::V5Cdzs)));
  RunResult run = RunSorvela({"-cue2raw", "disc.chd", "out"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out.ends_with("Error in CHD image!  disc.chd: one row only: no track follows the first.\n\n")) << run.out;
  EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"disc.chd"});
}

}  // namespace
