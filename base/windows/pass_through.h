// The pieces of SCSI pass-through on Windows that can be checked without a
// drive: the request block, the drive letter of a name, and the aligned
// buffer that a transfer goes through when the caller's is not aligned.
#pragma once

#include <windows.h>
// The control codes, which the lean windows.h leaves out.
#include <winioctl.h>
#include <ntddscsi.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// The request and its sense buffer in one block, as the driver wants them:
// SenseInfoOffset counts from the request's start.
struct PassThroughRequest {
  SCSI_PASS_THROUGH_DIRECT header;
  UCHAR sense[32];
};

// Fills `request` for `command` (at most 16 bytes), reading into `data`.
void PreparePassThrough(PassThroughRequest& request, std::span<const std::uint8_t> command,
                        std::span<std::uint8_t> data, unsigned timeoutSeconds);

// The drive letter, in capitals, of "D:", "D:\" or "\\.\D:" in either case;
// 0 for any other name.
wchar_t DriveLetterOf(std::string_view path);

// Adapters take transfers only into buffers on their alignment; a page
// boundary meets every alignment an adapter asks for.
inline constexpr std::size_t TransferAlignment = 4096;

// A buffer that `data` is read through: `data` itself when it lies on the
// alignment, else aligned memory of the same length whose bytes CopyBack
// moves into `data`.
class AlignedTransfer {
 public:
  explicit AlignedTransfer(std::span<std::uint8_t> data);
  std::span<std::uint8_t> Buffer() const { return buffer_; }
  void CopyBack(std::size_t length) const;

 private:
  std::span<std::uint8_t> data_;
  std::vector<std::uint8_t> storage_;
  std::span<std::uint8_t> buffer_;
};
