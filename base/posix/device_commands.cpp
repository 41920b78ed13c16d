/*
 * Recognises CD drives among block devices, opens them and passes them SCSI commands through the
 * SG_IO ioctl. OpenCdDrive yields the descriptor that DriveTransferLimit and SendDeviceCommand
 * work on. Failures come back in the returned values; a reply leaves its default status only for
 * sense data or success.
 */
#include "base/device_commands.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <linux/fs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr std::uint32_t DefaultTransferLimit = 64 << 10;
constexpr unsigned char CheckConditionStatus = 0x02;
constexpr unsigned short DriverSense = 0x08;

bool IsPermissionError(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// The block layer's limit for the device, in 512-byte sectors.
std::uint32_t QueueLimit(SystemFile device) {
  // For a block device BLKSECTGET stores an unsigned short, so the variable must have that width.
  // 240 sectors, for example, give 122880 bytes; 0 makes DriveTransferLimit fall back to its
  // default.
  unsigned short sectors = 0;
  if (ioctl(static_cast<int>(device), BLKSECTGET, &sectors) < 0) return 0;
  return std::uint32_t{sectors} * 512;
}

}  // namespace

DeviceKind KindOfDevice(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0 || !S_ISBLK(status.st_mode)) return DeviceKind::None;
  const int device = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // A block device that may not be opened counts as a drive, so that OpenCdDrive can still report
  // NoPermission.
  if (device < 0) return IsPermissionError(errno) ? DeviceKind::CdDrive : DeviceKind::OtherDevice;
  const bool drive = ioctl(device, CDROM_GET_CAPABILITY, 0) >= 0;
  close(device);
  return drive ? DeviceKind::CdDrive : DeviceKind::OtherDevice;
}

DriveOpening OpenCdDrive(const std::string& path) {
  // Without O_NONBLOCK an open waits for a disc, or fails without one.
  const int device = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (device >= 0) return {device, DriveOpenFault::None};
  return {NoFile, IsPermissionError(errno) ? DriveOpenFault::NoPermission : DriveOpenFault::Failed};
}

std::uint32_t DriveTransferLimit(SystemFile device) {
  const std::uint32_t bytes = QueueLimit(device);
  return bytes > 0 ? bytes : DefaultTransferLimit;
}

DeviceReply SendDeviceCommand(SystemFile device, std::span<const std::uint8_t> command, std::span<std::uint8_t> data,
                              unsigned timeoutSeconds) {
  DeviceReply reply;
  sg_io_hdr_t header{};
  header.interface_id = 'S';
  header.dxfer_direction = data.empty() ? SG_DXFER_NONE : SG_DXFER_FROM_DEV;
  header.cmd_len = static_cast<unsigned char>(command.size());
  header.cmdp = const_cast<unsigned char*>(command.data());
  header.dxfer_len = static_cast<unsigned int>(data.size());
  header.dxferp = data.data();
  header.mx_sb_len = static_cast<unsigned char>(reply.sense.size());
  header.sbp = reply.sense.data();
  header.timeout = timeoutSeconds * 1000;
  // Success here only means that the kernel carried the command; the drive's own verdict is in the
  // header.
  if (ioctl(static_cast<int>(device), SG_IO, &header) < 0) return reply;
  reply.senseLength = header.sb_len_wr;
  // Sense data may be flagged by the driver alone, with a zero SCSI status, so either sign counts.
  if (header.status == CheckConditionStatus || ((header.driver_status & DriverSense) && header.sb_len_wr > 0)) {
    reply.status = DeviceReply::Status::CheckCondition;
    return reply;
  }
  if (header.status != 0 || header.host_status != 0 || header.driver_status != 0) return reply;
  reply.status = DeviceReply::Status::Good;
  // The residue is what the drive left unsent: 2352 bytes asked with a residue of 304 transfer
  // 2048. Clamping at both ends keeps the unsigned subtraction from wrapping.
  const int missing = header.resid > 0 ? header.resid : 0;
  reply.transferred = data.size() - std::min<std::size_t>(data.size(), static_cast<std::size_t>(missing));
  return reply;
}
