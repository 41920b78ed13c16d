/*
 * Turns the arguments into fields of the shared RunSettings in a single pass from left to right,
 * so each argument acts on what the earlier ones set. A conversion option therefore has to stand
 * before the file names whose default extensions it decides. The pass ends at the second name, the
 * output. CheckCommandLine reads the finished settings, so it belongs after ReadCommandLine, and
 * both it and PrintUsage stop a run by throwing ProgramExit.
 */
#include "app/command_line.h"

#include <array>
#include <cstdint>
#include <string>

#include "base/console.h"
#include "base/device_commands.h"
#include "base/name_rules.h"
#include "base/run_settings.h"

namespace {

struct ConversionOption {
  std::string_view word;
  ConversionMode mode;
  OutputKind output;
  bool clearsFix;  // whole-sector and DAT outputs take no MPEG corrections
};

// Words are compared whole, so the order of rows does not matter. The array size must follow the
// rows: too many do not compile, too few leave empty entries at the end.
constexpr std::array<ConversionOption, 9> ConversionOptions{{
    {"-cue2raw", ConversionMode::CueToRaw, OutputKind::RawImage, true},
    {"-cue2mpg", ConversionMode::CueToMpeg, OutputKind::Mpeg, false},
    {"-cue2dat", ConversionMode::CueToDat, OutputKind::Dat, true},
    {"-raw2mpg", ConversionMode::RawToMpeg, OutputKind::Mpeg, false},
    {"-raw2dat", ConversionMode::RawToDat, OutputKind::Dat, true},
    {"-dat2mpg", ConversionMode::DatToMpeg, OutputKind::Mpeg, false},
    {"-cif2mpg", ConversionMode::CifToMpeg, OutputKind::Mpeg, false},
    {"-mpg2mpg", ConversionMode::MpegToMpeg, OutputKind::Mpeg, false},
    {"-mpg2dat", ConversionMode::MpegToDat, OutputKind::Dat, true},
}};

// The pointer leads into the constant table and stays valid for the whole run; nullptr sends
// ReadCommandLine on to its remaining tests.
const ConversionOption* FindConversionOption(std::string_view argument) {
  for (const ConversionOption& option : ConversionOptions)
    if (EqualsIgnoringCase(argument, option.word)) return &option;
  return nullptr;
}

const char* InputExtension(ConversionMode mode) {
  switch (mode) {
    case ConversionMode::RawToMpeg:
    case ConversionMode::RawToDat: return ".raw";
    case ConversionMode::DatToMpeg: return ".dat";
    case ConversionMode::CifToMpeg: return ".cif";
    case ConversionMode::MpegToMpeg:
    case ConversionMode::MpegToDat: return ".mpg";
    // The three cue conversions and None.
    default: return ".cue";
  }
}

const char* OutputExtension(OutputKind kind) {
  switch (kind) {
    case OutputKind::Dat: return ".dat";
    case OutputKind::Mpeg: return ".mpg";
    default: return ".raw";
  }
}

// Any extension already present is kept, even one that does not fit the conversion: with ".mpg",
// "movie" becomes "movie.mpg" but "movie.bin" stays.
std::string WithDefaultExtension(std::string_view name, const char* extension) {
  std::string stored(name);
  if (!HasExtension(name)) stored += extension;
  return stored;
}

// Reads the number after an option prefix; an argument that is the bare
// prefix carries none.
bool OptionNumber(std::string_view argument, std::size_t prefixLength, int* number) {
  // "-track05" is 8 characters against a prefix of 6, so "05" is read. On false *number is left
  // unset and must not be used.
  if (argument.size() <= prefixLength) return false;
  *number = ReadNumber(argument.substr(prefixLength));
  return true;
}

bool ReadsDiscImage(ConversionMode mode) {
  return mode == ConversionMode::CueToRaw || mode == ConversionMode::CueToDat || mode == ConversionMode::CueToMpeg;
}

// The items lie in a disc's data track; no other input holds them.
void RefuseItemsWithoutDisc() {
  if (RunSettings.ExtractItems && !ReadsDiscImage(RunSettings.ConversionMode))
    Fatal("\n-items works with -cue2raw, -cue2dat and -cue2mpg only: the items lie in a disc image's data "
          "track.\n\n");
}

// Standard output holds one file, as a pipe's reader takes it; messages
// would only garble a screen with the stream's bytes.
void RefuseStandardOutputThatCannotWork() {
  // Without a conversion nothing is written, so there is nothing to refuse.
  if (!RunSettings.ToStandardOutput || RunSettings.ConversionMode == ConversionMode::None) return;
  if (ReadsDiscImage(RunSettings.ConversionMode)) {
    if (RunSettings.ExtractItems)
      Fatal("\nThe output name - takes one file; -items writes one for each item as well.\n\n");
    // Counts only -track options that carried a number, so a bare "-track" does not satisfy this.
    if (RunSettings.TrackOptionCount == 0)
      Fatal("\nThe output name - takes one file; this run writes one for each track. Choose one with "
            "-track##.\n\n");
  }
  if (StandardOutputIsTerminal())
    Fatal("\nThe output name - would write the movie to the terminal; name a file or use a pipe.\n\n");
}

}  // namespace

// Prints nothing because the message stream is not settled yet: RunProgram moves messages to
// standard error only after this has set ToStandardOutput.
bool ReadCommandLine(int argc, const char* const* argv) {
  bool inputStored = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    int number;
    if (StartsWithIgnoringCase(argument, "-track")) {
      if (OptionNumber(argument, 6, &number)) {
        // The last one wins: "-track02 -track05" leaves both ends at 5 and the count at 2.
        RunSettings.FirstTrack = RunSettings.LastTrack = static_cast<std::int16_t>(number);
        ++RunSettings.TrackOptionCount;
      }
    } else if (EqualsIgnoringCase(argument, "-fix")) {
      RunSettings.FixBlocks = 1;
    } else if (EqualsIgnoringCase(argument, "-items")) {
      RunSettings.ExtractItems = 1;
    } else if (const ConversionOption* option = FindConversionOption(argument)) {
      // The table is searched before the -r and -w prefixes are tried; otherwise "-raw2mpg" would
      // be taken for a read size.
      RunSettings.ConversionMode = option->mode;
      RunSettings.OutputKind = option->output;
      // Only an earlier -fix is undone: "-fix -cue2dat" ends with FixBlocks 0, "-cue2dat -fix"
      // with 1.
      if (option->clearsFix) RunSettings.FixBlocks = 0;
    } else if (EqualsIgnoringCase(argument, "-nobumper")) {
      RunSettings.RemoveBumper = 1;
      // Removing the bumper turns block fixing on as well; a later option that clears fixes resets
      // this flag but leaves RemoveBumper set.
      RunSettings.FixBlocks = 1;
    } else if (StartsWithIgnoringCase(argument, "-r")) {
      if (OptionNumber(argument, 2, &number)) RunSettings.UserReadSize = number;
    } else if (StartsWithIgnoringCase(argument, "-w")) {
      if (OptionNumber(argument, 2, &number)) RunSettings.UserWriteSize = number;
    } else if (!inputStored) {
      // A drive's name is taken as it is.
      RunSettings.InputName = KindOfDevice(std::string(argument)) != DeviceKind::None
                                  ? std::string(argument)
                                  : WithDefaultExtension(argument, InputExtension(RunSettings.ConversionMode));
      // The extension came from the mode known so far: "-raw2mpg movie" stores "movie.raw", while
      // a conversion named after the input no longer changes it.
      inputStored = true;
    } else if (argument == StandardOutputName) {
      // Recognized only as the second name, and stored without an extension.
      RunSettings.OutputName = argument;
      RunSettings.ToStandardOutput = true;
      return true;
    } else {
      // Returning here leaves later arguments unread: in "-cue2mpg disc movie -fix" the -fix has
      // no effect.
      RunSettings.OutputName = WithDefaultExtension(argument, OutputExtension(RunSettings.OutputKind));
      return true;
    }
  }
  // Fewer than two names were given, which RunProgram answers with the usage text.
  return false;
}

// Needs the settings complete, and comes before any conversion opens a file. -items without any
// conversion is refused too, since None reads no disc image.
void CheckCommandLine() {
  RefuseItemsWithoutDisc();
  RefuseStandardOutputThatCannotWork();
}

void PrintUsage() {
  Print("Usage  :  Sorvela [options] [-track##] inputfile outputfile\n\n");
  Print("Options:  -cue2raw       .cue --> .raw  (.cue to .raw/.bin track image)\n");
  Print("          -cue2dat       .cue --> .dat\n");
  Print("          -cue2mpg       .cue --> .mpg\n");
  Print("          -raw2dat       .raw --> .dat  (.raw/.bin track image to .dat)\n");
  Print("          -raw2mpg       .raw --> .mpg\n");
  Print("          -cif2mpg       .cif --> .mpg\n");
  Print("          -mpg2mpg       .mpg --> .mpg\n");
  Print("          -mpg2dat       .mpg --> .dat\n");
  Print("          -dat2mpg       .dat --> .mpg\n\n");
  Print("          -track##       extract only track ## from a .cue/bin\n");
  Print("          -r####         force read of ####-byte sectors\n");
  Print("          -w####         force write of ####-byte sectors\n");
  Print("          -items         also extract menus and stills (segment items)\n");
  Print("          -nobumper      removes CD-i MPEG sequence bumper\n");
  Print("          -fix           fix broken MPEG blocks during .mpg output\n\n");
  // Throws ProgramExit, so control never returns to RunProgram and the exit status is 0.
  EndProgram(0);
}
