/*
 * Turns the drive's environment variables into one Settings value, and the list of failing sectors
 * into text and back. SettingsFromEnvironment reads texts through Variable, while numbers and
 * switches go on through NumberVariable to Number, which throws std::invalid_argument for negative
 * numbers and for text that is not a number to its end. An unset variable counts as an empty one,
 * except for the three identity strings.
 */
#include "tests/drive/sim_drive.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace simdrive {

namespace {

// stoi stops at the first character it cannot use, so `used` must reach the end of the text: "3x"
// reads as 3 but uses one of two characters and is refused. Empty text and numbers beyond int make
// stoi throw and end in the same message.
int Number(const std::string& text, const std::string& what) {
  std::size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != text.size() || value < 0) throw std::invalid_argument("bad " + what + ": \"" + text + "\"");
  return value;
}

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : value;
}

int NumberVariable(const char* name, int otherwise) {
  const std::string text = Variable(name);
  return text.empty() ? otherwise : Number(text, name);
}

bool FlagVariable(const char* name) { return NumberVariable(name, 0) != 0; }

}  // namespace

std::vector<FailingSectors> ParseFailingSectors(const std::string& text) {
  std::vector<FailingSectors> failing;
  std::istringstream items(text);
  for (std::string item; std::getline(items, item, ',');) {
    const std::size_t colon = item.find(':');
    const std::string range = item.substr(0, colon);
    const std::size_t dash = range.find('-');
    FailingSectors sectors{};
    sectors.first = Number(range.substr(0, dash), FailVariable);
    sectors.last = dash == std::string::npos ? sectors.first : Number(range.substr(dash + 1), FailVariable);
    // Without a colon `range` was the whole item, and -1 stands for failing without end: "200-202"
    // gives 200, 202, -1.
    sectors.times = colon == std::string::npos ? -1 : Number(item.substr(colon + 1), FailVariable);
    if (sectors.last < sectors.first) throw std::invalid_argument(std::string("bad ") + FailVariable + ": \"" + item + "\"");
    failing.push_back(sectors);
  }
  return failing;
}

std::string FailingSectorsText(const std::vector<FailingSectors>& failing) {
  std::string text;
  for (const FailingSectors& sectors : failing) {
    if (!text.empty()) text += ',';
    text += std::to_string(sectors.first);
    if (sectors.last != sectors.first) text += '-' + std::to_string(sectors.last);
    if (sectors.times >= 0) text += ':' + std::to_string(sectors.times);
  }
  return text;
}

int MaxTransferOfBlocks(int blocks) {
  const int bytes = blocks * (RawSector + QBytes);
  // One block is 2368 bytes, rounded up to 2560; two blocks take 4736 and so pass that limit.
  return (bytes + 511) / 512 * 512;
}

Settings SettingsFromEnvironment() {
  Settings settings;
  settings.cue = Variable(CueVariable);
  settings.log = Variable(LogVariable);
  settings.faults.failing = ParseFailingSectors(Variable(FailVariable));
  settings.faults.noDisc = FlagVariable(NoDiscVariable);
  settings.faults.notReadyCommands = NumberVariable(NotReadyVariable, 0);
  settings.faults.mediumChangedCommands = NumberVariable(MediumChangedVariable, 0);
  settings.faults.delayMs = NumberVariable(DelayVariable, 0);
  settings.faults.qOfNextSector = FlagVariable(QNextVariable);
  settings.faults.fixedSpeed = FlagVariable(FixedSpeedVariable);
  const int blocks = NumberVariable(MaxBlocksVariable, 0);
  if (blocks > 0) settings.maxTransfer = MaxTransferOfBlocks(blocks);
  // Read with getenv rather than Variable, so that a name set to empty text replaces the default
  // and an unset one leaves it.
  for (auto [name, field] : {std::pair{VendorVariable, &settings.identity.vendor},
                             std::pair{ProductVariable, &settings.identity.product},
                             std::pair{RevisionVariable, &settings.identity.revision}})
    if (const char* value = std::getenv(name)) *field = value;
  if (settings.cue.empty() && !settings.faults.noDisc) throw std::invalid_argument(std::string(CueVariable) + " is not set");
  return settings;
}

}  // namespace simdrive
