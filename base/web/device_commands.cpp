#include "base/device_commands.h"

// A page reaches no device: every name is a file the user handed it, so
// nothing is taken as a drive and no command is ever sent.

DeviceKind KindOfDevice(const std::string&) { return DeviceKind::None; }

DriveOpening OpenCdDrive(const std::string&) { return {NoFile, DriveOpenFault::Failed}; }

std::uint32_t DriveTransferLimit(SystemFile) { return 64 << 10; }

DeviceReply SendDeviceCommand(SystemFile, std::span<const std::uint8_t>, std::span<std::uint8_t>, unsigned) {
  return {};
}
