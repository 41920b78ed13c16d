// The output stream on standard output, as a process that runs several
// conversions sees it: standard output stays open once the output is
// closed, and a DAT file's unnamed temporary that is abandoned is closed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>

#include "base/byte_stream.h"
#include "tests/support/scratch_dir.h"

namespace {

std::array<char, 4096> Buffer;

// The descriptor that the next file opened gets.
int NextDescriptor() {
  const int probe = dup(STDIN_FILENO);
  close(probe);
  return probe;
}

TEST(StandardOutputStream, StandardOutputStaysOpenOnceTheOutputIsClosed) {
  ByteStream output{Buffer};
  ASSERT_TRUE(output.OpenStandardOutput("-", false));
  EXPECT_TRUE(output.Close());
  EXPECT_GE(fcntl(STDOUT_FILENO, F_GETFD), 0);
}

// Makes the scratch folder the temporary folder while it lives.
class TemporaryFolder {
 public:
  TemporaryFolder() { setenv("TMPDIR", dir_.path().c_str(), 1); }
  ~TemporaryFolder() { unsetenv("TMPDIR"); }

 private:
  ScratchDir dir_;
};

TEST(StandardOutputStream, AbandonedTemporaryIsClosed) {
  TemporaryFolder folder;
  const int temporary = NextDescriptor();
  ByteStream output{Buffer};
  ASSERT_TRUE(output.OpenStandardOutput("-", true));
  ASSERT_GE(fcntl(temporary, F_GETFD), 0);
  output.Write("RIFF", 4);
  output.Abandon();
  EXPECT_LT(fcntl(temporary, F_GETFD), 0);
}

}  // namespace
