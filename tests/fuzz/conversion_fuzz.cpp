// A whole run on an arbitrary small input: raw2mpg with -fix and -nobumper,
// dat2mpg, or mpg2dat with -fix, chosen by the first byte.
#include <vector>

#include "app/program.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string input = FuzzDirectory() + "/input.bin";
  const std::string output = FuzzDirectory() + "/output.bin";
  WriteFuzzFile(input, data + 1, size - 1);
  std::vector<const char*> argv;
  switch (data[0] % 3) {
    case 0: argv = {"sorvela", "-raw2mpg", "-fix", "-nobumper", input.c_str(), output.c_str()}; break;
    case 1: argv = {"sorvela", "-dat2mpg", input.c_str(), output.c_str()}; break;
    default: argv = {"sorvela", "-mpg2dat", "-fix", input.c_str(), output.c_str()}; break;
  }
  RunIsolated([&] { RunProgram(static_cast<int>(argv.size()), argv.data()); });
  return 0;
}
