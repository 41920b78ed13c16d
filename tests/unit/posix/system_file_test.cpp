// Opening an input on POSIX: a FIFO is not opened, and asking does not wait
// for a writer. The readers refuse a FIFO before they open a file; this is
// what holds when a FIFO takes a file's place between that check and the
// open.
#include "base/system_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "tests/support/scratch_dir.h"

TEST(SystemFile, FifoIsNotOpenedAndNoWriterIsAwaited) {
  ScratchDir dir;
  const std::string fifo = dir / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::future<SystemFile> opened = std::async(std::launch::async, [&fifo] { return OpenFileForReading(fifo); });
  if (opened.wait_for(std::chrono::seconds{20}) != std::future_status::ready) {
    // A writer ends the wait, so that the test ends too.
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    opened.wait();
    if (writer >= 0) close(writer);
    FAIL() << "opening " << fifo << " waited for a writer";
  }
  EXPECT_EQ(opened.get(), NoFile);
}
