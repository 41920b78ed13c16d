#include "base/device_commands.h"

#include <windows.h>
// The control codes, which the lean windows.h leaves out.
#include <winioctl.h>
#include <ntddscsi.h>

#include <algorithm>

#include "base/windows/pass_through.h"

namespace {

constexpr std::uint32_t DefaultTransferLimit = 64 << 10;
constexpr UCHAR CheckConditionStatus = 0x02;
constexpr std::uint32_t PageBytes = 4096;

HANDLE HandleOf(SystemFile device) { return reinterpret_cast<HANDLE>(device); }

}  // namespace

DeviceKind KindOfDevice(const std::string& path) {
  const wchar_t letter = DriveLetterOf(path);
  if (letter == 0) return DeviceKind::None;
  const wchar_t root[] = {letter, L':', L'\\', 0};
  return GetDriveTypeW(root) == DRIVE_CDROM ? DeviceKind::CdDrive : DeviceKind::OtherDevice;
}

DriveOpening OpenCdDrive(const std::string& path) {
  const wchar_t device[] = {L'\\', L'\\', L'.', L'\\', DriveLetterOf(path), L':', 0};
  // Pass-through needs write access, which a user has on a CD drive.
  const HANDLE handle = CreateFileW(device, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {NoFile, DriveOpenFault::Failed};
  return {reinterpret_cast<SystemFile>(handle), DriveOpenFault::None};
}

std::uint32_t DriveTransferLimit(SystemFile device) {
  IO_SCSI_CAPABILITIES capabilities{};
  DWORD returned = 0;
  if (!DeviceIoControl(HandleOf(device), IOCTL_SCSI_GET_CAPABILITIES, nullptr, 0, &capabilities, sizeof capabilities,
                       &returned, nullptr) ||
      capabilities.MaximumTransferLength == 0)
    return DefaultTransferLimit;
  std::uint32_t limit = capabilities.MaximumTransferLength;
  // A buffer that does not start on a page takes one page more.
  if (capabilities.MaximumPhysicalPages > 1)
    limit = std::min<std::uint32_t>(limit, (capabilities.MaximumPhysicalPages - 1) * PageBytes);
  return limit;
}

DeviceReply SendDeviceCommand(SystemFile device, std::span<const std::uint8_t> command, std::span<std::uint8_t> data,
                              unsigned timeoutSeconds) {
  DeviceReply reply;
  const AlignedTransfer transfer(data);
  PassThroughRequest request;
  PreparePassThrough(request, command, transfer.Buffer(), timeoutSeconds);
  DWORD returned = 0;
  if (!DeviceIoControl(HandleOf(device), IOCTL_SCSI_PASS_THROUGH_DIRECT, &request, sizeof request, &request,
                       sizeof request, &returned, nullptr))
    return reply;
  if (request.header.ScsiStatus == CheckConditionStatus) {
    reply.status = DeviceReply::Status::CheckCondition;
    reply.senseLength =
        std::min<std::size_t>({request.header.SenseInfoLength, sizeof request.sense, reply.sense.size()});
    std::copy_n(request.sense, reply.senseLength, reply.sense.begin());
    return reply;
  }
  if (request.header.ScsiStatus != 0) return reply;
  reply.status = DeviceReply::Status::Good;
  reply.transferred = std::min<std::size_t>(request.header.DataTransferLength, data.size());
  transfer.CopyBack(reply.transferred);
  return reply;
}
