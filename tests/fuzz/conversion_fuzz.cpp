// A whole run on an arbitrary small input: raw2mpg with -fix and -nobumper,
// dat2mpg, mpg2dat with -fix, raw2dat of 2336-byte sectors or mpg2mpg with
// -fix, chosen by the first byte.
#include <vector>

#include "app/program.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string input = FuzzDirectory() + "/input.bin";
  const std::string output = FuzzDirectory() + "/output.bin";
  WriteFuzzFile(input, data + 1, size - 1);
  std::vector<const char*> argv;
  switch (data[0] % 5) {
    case 0: argv = {"sorvela", "-raw2mpg", "-fix", "-nobumper", input.c_str(), output.c_str()}; break;
    case 1: argv = {"sorvela", "-dat2mpg", input.c_str(), output.c_str()}; break;
    case 2: argv = {"sorvela", "-mpg2dat", "-fix", input.c_str(), output.c_str()}; break;
    case 3: argv = {"sorvela", "-raw2dat", "-r2336", input.c_str(), output.c_str()}; break;
    default: argv = {"sorvela", "-mpg2mpg", "-fix", input.c_str(), output.c_str()}; break;
  }
  RunIsolated([&] { RunProgram(static_cast<int>(argv.size()), argv.data()); });
  return 0;
}
