// What wine does not show of SCSI pass-through: the request block's layout,
// the names taken for a drive, and the aligned buffer a transfer needs.
#include <gtest/gtest.h>

#include <cstddef>
#include <numeric>
#include <vector>

#include "base/windows/pass_through.h"

namespace {

TEST(PassThrough, RequestAndSenseLieInOneBlock) {
  PassThroughRequest request;
  std::vector<std::uint8_t> data(2352 * 27);
  // A READ CD command for 27 sectors from address 300 (0x012C), so the data buffer above holds 27
  // times 2352 bytes.
  const std::uint8_t command[12] = {0xBE, 0, 0, 0, 1, 0x2C, 0, 0, 27, 0xF8, 0, 0};
  PreparePassThrough(request, command, data, 30);
  const SCSI_PASS_THROUGH_DIRECT& header = request.header;
  EXPECT_EQ(header.Length, sizeof(SCSI_PASS_THROUGH_DIRECT));
  EXPECT_EQ(header.CdbLength, 12);
  EXPECT_EQ(std::vector<std::uint8_t>(header.Cdb, header.Cdb + 12), std::vector<std::uint8_t>(command, command + 12));
  // The command field has 16 bytes; what follows a 12-byte command has to be zero.
  EXPECT_EQ(header.Cdb[12], 0);
  EXPECT_EQ(header.DataIn, SCSI_IOCTL_DATA_IN);
  EXPECT_EQ(header.DataTransferLength, data.size());
  EXPECT_EQ(header.DataBuffer, data.data());
  EXPECT_EQ(header.TimeOutValue, 30u);
  EXPECT_EQ(header.SenseInfoLength, sizeof request.sense);
  // The sense offset counts from the start of the whole request block, so adding it to the block's
  // address must land on the sense buffer.
  EXPECT_EQ(reinterpret_cast<const char*>(&request) + header.SenseInfoOffset,
            reinterpret_cast<const char*>(request.sense));
  // The 64-bit layout the driver expects: the pointer on 8 bytes, the sense
  // buffer right behind the request at 56.
  EXPECT_EQ(header.SenseInfoOffset, sizeof(SCSI_PASS_THROUGH_DIRECT));
  // These sizes hold for 64-bit builds. The 4-byte timeout ends at 20, so the 8-byte pointer moves
  // up to 24; the sense offset follows at 32 and the 16 command bytes run from 36 to 52, padded to
  // 56.
  EXPECT_EQ(sizeof(SCSI_PASS_THROUGH_DIRECT), 56u);
  EXPECT_EQ(offsetof(SCSI_PASS_THROUGH_DIRECT, DataBuffer), 24u);
  EXPECT_EQ(offsetof(SCSI_PASS_THROUGH_DIRECT, Cdb), 36u);
}

// An empty span must give a null buffer and length 0, along with a direction that says no data
// moves.
TEST(PassThrough, CommandWithoutDataAsksForNone) {
  PassThroughRequest request;
  const std::uint8_t command[6] = {};
  PreparePassThrough(request, command, {}, 5);
  EXPECT_EQ(request.header.CdbLength, 6);
  EXPECT_EQ(request.header.DataIn, SCSI_IOCTL_DATA_UNSPECIFIED);
  EXPECT_EQ(request.header.DataTransferLength, 0u);
  EXPECT_EQ(request.header.DataBuffer, nullptr);
}

TEST(PassThrough, DriveLetters) {
  EXPECT_EQ(DriveLetterOf("D:"), L'D');
  EXPECT_EQ(DriveLetterOf("d:"), L'D');
  EXPECT_EQ(DriveLetterOf("E:\\"), L'E');
  EXPECT_EQ(DriveLetterOf("e:/"), L'E');
  EXPECT_EQ(DriveLetterOf("\\\\.\\D:"), L'D');
  EXPECT_EQ(DriveLetterOf("//./z:"), L'Z');
  for (const char* other : {"", "D", "D:x", "D:\\x", "DD:", "1:", "\\\\.\\D", "\\\\.\\", ":", "\\\\?\\D:", "D:\\\\"})
    EXPECT_EQ(DriveLetterOf(other), 0) << other;
}

TEST(PassThrough, UnalignedBufferGoesThroughAnAlignedOne) {
  std::vector<std::uint8_t> storage(2 * TransferAlignment + 100);
  // Bytes up to the next aligned address. The outer remainder turns a full step into 0 when the
  // storage is aligned already. The skip is thus below TransferAlignment, and both 100-byte spans
  // fit in the storage.
  const std::size_t skip =
      (TransferAlignment - reinterpret_cast<std::uintptr_t>(storage.data()) % TransferAlignment) % TransferAlignment;
  const std::span<std::uint8_t> aligned(storage.data() + skip, 100);
  const AlignedTransfer direct(aligned);
  EXPECT_EQ(direct.Buffer().data(), aligned.data());

  const std::span<std::uint8_t> unaligned(storage.data() + skip + 1, 100);
  const AlignedTransfer bounced(unaligned);
  ASSERT_NE(bounced.Buffer().data(), unaligned.data());
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bounced.Buffer().data()) % TransferAlignment, 0u);
  EXPECT_EQ(bounced.Buffer().size(), unaligned.size());
  // The buffer gets 1, 2, 3 and so on, so byte 59 holds 60. Copying back 60 bytes must leave byte
  // 60 of the caller's memory at the zero the vector gave it.
  std::iota(bounced.Buffer().begin(), bounced.Buffer().end(), std::uint8_t{1});
  bounced.CopyBack(60);
  EXPECT_EQ(unaligned[0], 1);
  EXPECT_EQ(unaligned[59], 60);
  EXPECT_EQ(unaligned[60], 0);  // past what arrived
}

}  // namespace
