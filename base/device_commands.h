// A CD drive as the system names it, and the SCSI commands the disc reader
// sends it: SG_IO on Linux, SCSI pass-through on Windows. The commands
// themselves (what the bytes mean) are the disc reader's business.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/system_file.h"

enum class DeviceKind {
  None,         // a file, a folder, or nothing at all
  CdDrive,      // read as the disc it holds
  OtherDevice,  // refused: it is no CD drive
};

// What `path` names. On Linux a CD drive is a block device that answers
// CDROM_GET_CAPABILITY, or one the user may not open at all (the message
// then says why), and any other block device is another device; on Windows
// D:, D:\ or \\.\D: names a drive, a CD drive when its type is CD-ROM. A
// device's name is taken as it is, with no extension added.
DeviceKind KindOfDevice(const std::string& path);

enum class DriveOpenFault { None, NoPermission, Failed };

struct DriveOpening {
  SystemFile device = NoFile;
  DriveOpenFault fault = DriveOpenFault::None;
};

// Opens the drive for commands (without waiting for a disc); close it with
// CloseFile.
DriveOpening OpenCdDrive(const std::string& path);

// The most bytes one command may move, as the system reports it for the
// drive and its adapter, or 64 KiB when it says nothing.
std::uint32_t DriveTransferLimit(SystemFile device);

struct DeviceReply {
  enum class Status {
    Good,            // the command ran; `transferred` bytes arrived
    CheckCondition,  // the drive refused it and says why in `sense`
    Failed,          // the command did not reach the drive or got no answer
  };
  Status status = Status::Failed;
  std::size_t transferred = 0;
  std::array<std::uint8_t, 32> sense{};
  std::size_t senseLength = 0;
};

// Sends `command` (a CDB of 6 to 16 bytes), reading up to `data.size()`
// bytes into `data`.
DeviceReply SendDeviceCommand(SystemFile device, std::span<const std::uint8_t> command, std::span<std::uint8_t> data,
                              unsigned timeoutSeconds);
