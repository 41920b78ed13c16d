#include "app/command_line.h"

#include <array>
#include <climits>
#include <cstdint>
#include <string>

#include "app/ascii.h"
#include "app/console.h"
#include "app/run_settings.h"

namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
  return true;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view word) {
  return text.size() == word.size() && StartsWithIgnoringCase(text, word);
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

struct ConversionOption {
  std::string_view word;
  ConversionMode mode;
  OutputKind output;
  bool clearsFix;  // whole-sector and DAT outputs take no MPEG corrections
};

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

std::string WithDefaultExtension(std::string_view name, const char* extension) {
  std::string stored(name);
  if (!HasExtension(name)) stored += extension;
  return stored;
}

// Reads the number after an option prefix; an argument that is the bare
// prefix carries none.
bool OptionNumber(std::string_view argument, std::size_t prefixLength, int* number) {
  if (argument.size() <= prefixLength) return false;
  *number = ReadNumber(argument.substr(prefixLength));
  return true;
}

}  // namespace

int ReadNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsAsciiSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && IsAsciiDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

std::size_t LastComponentStart(std::string_view name, std::size_t* end) {
  std::size_t stop = name.size();
  if (stop > 0 && IsSeparator(name[stop - 1])) --stop;
  std::size_t start = stop;
  while (start > 0 && !IsSeparator(name[start - 1])) --start;
  *end = stop;
  return start;
}

bool HasExtension(std::string_view name) {
  std::size_t end;
  std::size_t start = LastComponentStart(name, &end);
  return name.substr(start, end - start).find('.') != std::string_view::npos;
}

void ParseCommandLine(int argc, const char* const* argv) {
  if (argc <= 1) PrintUsage();
  bool inputStored = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    int number;
    if (StartsWithIgnoringCase(argument, "-track")) {
      if (OptionNumber(argument, 6, &number)) {
        RunSettings.FirstTrack = RunSettings.LastTrack = static_cast<std::int16_t>(number);
        ++RunSettings.TrackOptionCount;
      }
    } else if (EqualsIgnoringCase(argument, "-fix")) {
      RunSettings.FixBlocks = 1;
    } else if (const ConversionOption* option = FindConversionOption(argument)) {
      RunSettings.ConversionMode = option->mode;
      RunSettings.OutputKind = option->output;
      if (option->clearsFix) RunSettings.FixBlocks = 0;
    } else if (EqualsIgnoringCase(argument, "-nobumper")) {
      RunSettings.RemoveBumper = 1;
      RunSettings.FixBlocks = 1;
    } else if (StartsWithIgnoringCase(argument, "-r")) {
      if (OptionNumber(argument, 2, &number)) RunSettings.UserReadSize = number;
    } else if (StartsWithIgnoringCase(argument, "-w")) {
      if (OptionNumber(argument, 2, &number)) RunSettings.UserWriteSize = number;
    } else if (!inputStored) {
      RunSettings.InputName = WithDefaultExtension(argument, InputExtension(RunSettings.ConversionMode));
      inputStored = true;
    } else {
      RunSettings.OutputName = WithDefaultExtension(argument, OutputExtension(RunSettings.OutputKind));
      return;
    }
  }
  PrintUsage();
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
  Print("          -nobumper      removes CD-i MPEG sequence bumper\n");
  Print("          -fix           fix broken MPEG blocks during .mpg output\n\n");
  EndProgram(0);
}

void PrintSettingsSummary() {
  if (RunSettings.FixBlocks) Print("- Fix broken MPEG blocks enabled.\n");
  if (RunSettings.RemoveBumper) Print("- Remove CD-i bumper from file.\n");
  if (RunSettings.UserReadSize)
    Print("- User defined read sector size: %d bytes\n", RunSettings.UserReadSize);
  if (RunSettings.UserWriteSize)
    Print("- User defined write sector size: %d bytes\n", RunSettings.UserWriteSize);
  if (RunSettings.TrackOptionCount) Print("- Selected track #%d\n", RunSettings.FirstTrack);
  Print("\n");
}
