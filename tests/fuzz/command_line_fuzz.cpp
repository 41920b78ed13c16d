// The command line's reading and checks on arbitrary argument vectors: the input split at NUL bytes.
#include <string>
#include <vector>

#include "app/command_line.h"
#include "modes/settings_summary.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words{"sorvela"};
  std::string word;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  if (!word.empty()) words.push_back(word);
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  FuzzDirectory();  // silences the console
  RunIsolated([&] {
    if (!ReadCommandLine(static_cast<int>(argv.size()), argv.data())) PrintUsage();
    CheckCommandLine();
    PrintSettingsSummary();
  });
  return 0;
}
