#include "base/windows/pass_through.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsAligned(const void* data) { return reinterpret_cast<std::uintptr_t>(data) % TransferAlignment == 0; }

wchar_t LetterAt(std::string_view path, std::size_t at) {
  const char c = path[at];
  if (c >= 'a' && c <= 'z') return static_cast<wchar_t>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return static_cast<wchar_t>(c);
  return 0;
}

}  // namespace

void PreparePassThrough(PassThroughRequest& request, std::span<const std::uint8_t> command,
                        std::span<std::uint8_t> data, unsigned timeoutSeconds) {
  request = {};
  SCSI_PASS_THROUGH_DIRECT& header = request.header;
  header.Length = sizeof header;
  header.CdbLength = static_cast<UCHAR>(std::min(command.size(), sizeof header.Cdb));
  std::memcpy(header.Cdb, command.data(), header.CdbLength);
  header.SenseInfoLength = sizeof request.sense;
  header.SenseInfoOffset = offsetof(PassThroughRequest, sense);
  header.DataIn = data.empty() ? SCSI_IOCTL_DATA_UNSPECIFIED : SCSI_IOCTL_DATA_IN;
  header.DataTransferLength = static_cast<ULONG>(data.size());
  header.DataBuffer = data.empty() ? nullptr : data.data();
  header.TimeOutValue = timeoutSeconds;
}

wchar_t DriveLetterOf(std::string_view path) {
  if (path.size() >= 4 && (path.substr(0, 4) == "\\\\.\\" || path.substr(0, 4) == "//./")) path.remove_prefix(4);
  if (path.size() == 3 && path[2] != '\\' && path[2] != '/') return 0;
  if ((path.size() != 2 && path.size() != 3) || path[1] != ':') return 0;
  return LetterAt(path, 0);
}

AlignedTransfer::AlignedTransfer(std::span<std::uint8_t> data) : data_(data) {
  if (data.empty() || IsAligned(data.data())) {
    buffer_ = data;
    return;
  }
  storage_.resize(data.size() + TransferAlignment);
  const std::size_t skip = (TransferAlignment - reinterpret_cast<std::uintptr_t>(storage_.data()) % TransferAlignment) %
                           TransferAlignment;
  buffer_ = std::span(storage_.data() + skip, data.size());
}

void AlignedTransfer::CopyBack(std::size_t length) const {
  if (buffer_.data() != data_.data()) std::memcpy(data_.data(), buffer_.data(), std::min(length, data_.size()));
}
