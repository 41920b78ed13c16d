// Asks a Windows CD drive what it holds, through SCSI pass-through on
// \\.\D: (under wine, the simulated drive that dosdevices/d:: links to).
#include <windows.h>
// winioctl.h first: ntddscsi.h builds its codes with CTL_CODE.
#include <winioctl.h>
#include <ntddscsi.h>

#include <cstddef>

#include <cstring>

#include "tests/drive/probe_commands.h"

namespace {

// The request and its sense buffer in one block, as the driver expects.
struct PassThrough {
  SCSI_PASS_THROUGH_DIRECT request;
  ULONG pad;
  UCHAR sense[32];
};

// Sends one data-in command and returns its data, status and sense. If the pass-through call
// itself fails, the error is printed and the reply comes back with no data. The CDB must fit the
// request's 16-byte Cdb array.
ProbeReply SendThroughPassThrough(HANDLE drive, const std::vector<std::uint8_t>& cdb, std::size_t length) {
  ProbeReply reply;
  reply.data.resize(length);
  PassThrough block{};
  block.request.Length = sizeof block.request;
  block.request.CdbLength = static_cast<UCHAR>(cdb.size());
  block.request.SenseInfoLength = sizeof block.sense;
  block.request.DataIn = SCSI_IOCTL_DATA_IN;
  block.request.DataTransferLength = static_cast<ULONG>(length);
  block.request.TimeOutValue = 30;
  block.request.DataBuffer = reply.data.data();
  // The driver finds the sense buffer by its offset from the start of the block, not by a pointer.
  block.request.SenseInfoOffset = offsetof(PassThrough, sense);
  std::memcpy(block.request.Cdb, cdb.data(), cdb.size());
  DWORD returned = 0;
  // The same block is input and output: the driver writes the status, sense and actual lengths
  // back into it.
  if (!DeviceIoControl(drive, IOCTL_SCSI_PASS_THROUGH_DIRECT, &block, sizeof block, &block, sizeof block, &returned, nullptr)) {
    std::printf("pass-through: error %lu\n", GetLastError());
    reply.data.clear();
    return reply;
  }
  reply.status = block.request.ScsiStatus;
  // Byte 13 is the last one read, so at least 14 bytes of fixed-format sense are needed.
  if (block.request.SenseInfoLength >= 14) {
    reply.key = block.sense[2] & 0x0F;
    reply.asc = block.sense[12];
    reply.ascq = block.sense[13];
  }
  // Cuts the buffer to what arrived: 2048 requested and 100 returned leaves 100.
  reply.data.resize(block.request.DataTransferLength);
  return reply;
}

}  // namespace

int main(int argc, char** argv) {
  // The first argument must be a two-character drive such as "D:", with something for RunProbe
  // after it.
  if (argc < 3 || std::strlen(argv[1]) != 2 || argv[1][1] != ':') return RunProbe(0, nullptr, nullptr);
  // GetDriveTypeA expects the root with its trailing backslash, "D:\", whereas the device opened
  // below is "\\.\D:" without one.
  const std::string root = std::string(argv[1]) + "\\";
  std::printf("drive type: %u\n", GetDriveTypeA(root.c_str()));
  const std::string device = std::string("\\\\.\\") + argv[1];
  const HANDLE drive = CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
  if (drive == INVALID_HANDLE_VALUE) {
    std::printf("open: error %lu\n", GetLastError());
    return 1;
  }
  const int result = RunProbe(argc - 2, argv + 2, [drive](const std::vector<std::uint8_t>& cdb, std::size_t length) {
    return SendThroughPassThrough(drive, cdb, length);
  });
  CloseHandle(drive);
  return result;
}
