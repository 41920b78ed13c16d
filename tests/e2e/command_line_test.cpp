// The command line as a user types it: exact standard output and status.
#include <gtest/gtest.h>

#include "tests/support/run_sorvela.h"

namespace {

// Runs the program once per table row and compares its whole standard output, its exit status and
// an empty error stream. The helpers build the text expected when the input can't be opened, and
// the rows combine these with the banner, the usage text and the correction count. The test writes
// no input file, so a row that names a conversion and two files ends with status 1, while usage
// and conversion-free rows end with 0.
const std::string Usage =
    "Usage  :  Sorvela [options] [-track##] inputfile outputfile\n\n"
    "Options:  -cue2raw       .cue --> .raw  (.cue to .raw/.bin track image)\n"
    "          -cue2dat       .cue --> .dat\n"
    "          -cue2mpg       .cue --> .mpg\n"
    "          -raw2dat       .raw --> .dat  (.raw/.bin track image to .dat)\n"
    "          -raw2mpg       .raw --> .mpg\n"
    "          -cif2mpg       .cif --> .mpg\n"
    "          -mpg2mpg       .mpg --> .mpg\n"
    "          -mpg2dat       .mpg --> .dat\n"
    "          -dat2mpg       .dat --> .mpg\n\n"
    "          -track##       extract only track ## from a .cue/bin\n"
    "          -r####         force read of ####-byte sectors\n"
    "          -w####         force write of ####-byte sectors\n"
    "          -items         also extract menus and stills (segment items)\n"
    "          -nobumper      removes CD-i MPEG sequence bumper\n"
    "          -fix           fix broken MPEG blocks during .mpg output\n\n";

// Stands in front of Usage in the rows that give fewer than two file names; the other rows begin
// with Banner.
const std::string BannerOnly = "\nSorvela v1.5\n";

// Each line in summary must bring its own newline, because the text goes straight between the
// method line and the newline that makes the blank line. With an empty summary only that blank
// line remains. The closing blank line lets NoCorrections be appended directly when -fix is on.
std::string MissingRaw(const std::string& in, const std::string& out, const std::string& summary,
                       const char* method = "raw2mpg", const char* destination = "MPEG destination") {
  return Banner + "RAW track image source --> " + in + "\n" + destination + " --> " + out + "\n" +
         "Extraction method --> " + method + "\n" + summary + "\n" + in + " could not be opened.\nFile could be missing.\n\n";
}

// Takes destination before method, the reverse of MissingRaw; both are const char*, so swapped
// arguments would still compile.
std::string MissingCue(const std::string& in, const std::string& out, const char* destination, const char* method) {
  return Banner + "CUE source --> " + in + "\n" + destination + " --> " + out + "\nExtraction method --> " + method +
         "\n" + in + " could not be opened or accessed.\nFile may not exist.\n\n";
}

// Covers -mpg2dat only: a -mpg2mpg run announces itself as a raw2mpg extraction.
std::string MissingMpeg(const std::string& in, const std::string& out, const std::string& summary) {
  return Banner + "MPEG file source --> " + in + "\nVCD DAT destination --> " + out +
         "\nConversion method --> mpg2dat\n" + summary + "\n" + in + " could not be opened.\nFile could be missing.\n\n";
}

// Expected whenever -fix is still on at the end, even if no conversion ran or the input failed to
// open. The space after \xFE also ends the hex escape, which would otherwise take in the 0.
const std::string NoCorrections = "\xFE 0 MPEG block correction(s) applied.\n\n";

struct Case {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::vector<std::string> args;
  std::string out;
  int status;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// without it, failures would show the struct as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CommandLine : public testing::TestWithParam<Case> {};

TEST_P(CommandLine, PrintsExactlyAndEndsWithStatus) {
  ScratchDir dir;
  const Case& c = GetParam();
  RunResult run = RunSorvela(c.args, dir.path());
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.err, "");
}

// Order matters in args. A conversion clears an earlier -fix, and a name gets its extension from
// the conversion in force when it is read: "in" after -raw2mpg stays in.raw though -cue2raw
// follows. A repeated -track keeps the last value, and summary lines have a fixed order. Oversized
// numbers clamp to the int limits, so -r99999999999 shows 2147483647, yet the same track number
// shows as -1. A dot in the last path component suppresses the extension, and a trailing slash or
// backslash doesn't hide it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    testing::Values(
        Case{"NoArguments", {}, BannerOnly + Usage, 0},
        Case{"OneNameOnly", {"-fix", "-raw2mpg", "in"}, BannerOnly + Usage, 0},
        Case{"NamesWithoutConversion", {"movie", "disc"}, Banner, 0},
        Case{"FixWithoutConversionReportsZero", {"-fix", "movie", "disc"}, Banner + NoCorrections, 0},
        Case{"NobumperSetsFix", {"-nobumper", "movie", "disc"}, Banner + NoCorrections, 0},
        Case{"OptionAfterOutputIgnored", {"in", "out", "-fix"}, Banner, 0},
        Case{"ConversionAfterFixClearsIt", {"-fix", "-raw2dat", "a", "b"},
             MissingRaw("a.raw", "b.dat", "", "raw2dat", "VCD DAT destination"), 1},
        Case{"FixAfterConversionStays", {"-raw2dat", "-fix", "a", "b"},
             MissingRaw("a.raw", "b.dat", "- Fix broken MPEG blocks enabled.\n", "raw2dat", "VCD DAT destination") +
                 NoCorrections,
             1},
        Case{"Mpg2DatAfterFixClearsIt", {"-fix", "-mpg2dat", "a", "b"}, MissingMpeg("a.mpg", "b.dat", ""), 1},
        Case{"ExtensionChosenWhenNameStored", {"-raw2mpg", "in", "-cue2raw", "out"},
             MissingCue("in.raw", "out.raw", "RAW image destination", "cue2raw"), 1},
        Case{"DefaultCueExtensions", {"-cue2mpg", "movie", "disc"},
             MissingCue("movie.cue", "disc.mpg", "MPEG destination", "cue2mpg"), 1},
        Case{"SlashSeparatesComponents", {"-cue2mpg", "./movie", "out.d/clip"},
             MissingCue("./movie.cue", "out.d/clip.mpg", "MPEG destination", "cue2mpg"), 1},
        Case{"BackslashRules", {"-cue2dat", "dir.old\\movie", "movie.\\"},
             MissingCue("dir.old\\movie.cue", "movie.\\", "VCD DAT destination", "cue2dat"), 1},
        Case{"FinalDotCounts", {"-cue2raw", "movie.", "x.y/"},
             MissingCue("movie.", "x.y/", "RAW image destination", "cue2raw"), 1},
        Case{"SummaryLines", {"-raw2mpg", "-Track2", "-TRACK5", "-R2336", "-w100", "-NoBumper", "a", "b"},
             MissingRaw("a.raw", "b.mpg",
                        "- Fix broken MPEG blocks enabled.\n- Remove CD-i bumper from file.\n"
                        "- User defined read sector size: 2336 bytes\n- User defined write sector size: 100 bytes\n"
                        "- Selected track #5\n") +
                 NoCorrections,
             1},
        Case{"BarePrefixesIgnored", {"-raw2mpg", "-track", "-r", "-w", "a", "b"}, MissingRaw("a.raw", "b.mpg", ""), 1},
        Case{"PrefixWithoutDigitsGivesZero", {"-raw2mpg", "-trackX", "-raw2mpgx", "-rate", "a", "b"},
             MissingRaw("a.raw", "b.mpg", "- Selected track #0\n"), 1},
        Case{"TextAfterDigitsIgnored", {"-raw2mpg", "-track3x", "-r 2048abc", "a", "b"},
             MissingRaw("a.raw", "b.mpg", "- User defined read sector size: 2048 bytes\n- Selected track #3\n"), 1},
        Case{"HugeNumbersSaturate", {"-raw2mpg", "-r99999999999", "-w-99999999999", "-track99999999999", "a", "b"},
             MissingRaw("a.raw", "b.mpg",
                        "- User defined read sector size: 2147483647 bytes\n"
                        "- User defined write sector size: -2147483648 bytes\n- Selected track #-1\n"),
             1},
        Case{"UnknownOptionsAreNames", {"-raw2mpg", "-foo", "-nobumperx"}, MissingRaw("-foo.raw", "-nobumperx.mpg", ""),
             1}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
