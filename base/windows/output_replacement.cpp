/*
 * Examines what stands under the output's name, then creates a temporary beside it, opens it in
 * place or refuses it. A new temporary is registered for removal on an interrupt, and
 * ReplaceWithTemporary or RemoveTemporary ends that registration. Each of these steps runs under
 * HeldInterrupts, so the console handler never sees a file and its registration out of step.
 */
#include "base/output_replacement.h"

#include <windows.h>

#include "base/console.h"
#include "base/interrupts.h"
#include "base/windows/wide_text.h"

namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

SystemFile FileOf(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE ? NoFile : reinterpret_cast<SystemFile>(handle);
}

// What stands under a name now.
enum class Existing { Nothing, DiskFile, Directory, Device, Unknown };

// `identity` is filled in only for what lies on a disk; `kind` stays Unknown when the examination
// fails.
struct ExistingFile {
  Existing kind = Existing::Unknown;
  bool readOnly = false;
  std::optional<FileIdentity> identity;
};

ExistingFile Examine(const std::wstring& name) {
  ExistingFile found;
  // Access 0 asks for information only, so the file's data is not opened.
  // FILE_FLAG_BACKUP_SEMANTICS lets a directory open too, so that it can be recognised.
  const HANDLE handle =
      CreateFileW(name.c_str(), 0, ShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // Only a missing file leaves the name free. A missing folder gives another error, stays
    // Unknown and is refused by OpenOutputFile.
    if (error == ERROR_FILE_NOT_FOUND) found.kind = Existing::Nothing;
    return found;
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    found.kind = Existing::Device;
  } else if (GetFileInformationByHandle(handle, &information)) {
    const bool directory = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    found.kind = directory ? Existing::Directory : Existing::DiskFile;
    found.readOnly = (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    found.identity = IdentityOfFile(FileOf(handle));
  }
  CloseHandle(handle);
  return found;
}

bool IsStandardOutputOrError(const FileIdentity& file) {
  for (DWORD stream : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE handle = GetStdHandle(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) continue;
    // An identity that cannot be read, as for a console, is an empty optional and equals no file.
    if (IdentityOfFile(FileOf(handle)) == file) return true;
  }
  return false;
}

// A program that has the file open without letting others remove it (most
// programs open files so) keeps it from being replaced; the rename would
// fail only once the whole output is written.
bool HeldOpenElsewhere(const std::wstring& name) {
  // Asking for DELETE access tries what the later rename will need without removing anything.
  // Failures other than a sharing violation return false and do not stop the output here.
  const HANDLE handle = CreateFileW(name.c_str(), DELETE, ShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

// The temporary lets others read it and lets the console's handler remove
// it while it is open.
OutputFile CreateTemporary(const std::string& replaced) {
  OutputFile output;
  output.replaced = replaced;
  for (int attempt = 0; attempt < TemporaryAttempts; ++attempt) {
    std::string name = TemporaryName(replaced, attempt);
    // Held from before the creation until the name is registered; otherwise an interrupt in
    // between would leave the temporary behind. Each attempt takes and releases its own hold.
    HeldInterrupts held;
    const HANDLE handle = CreateFileW(Widened(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only a taken name leads to the next attempt; any other error would meet every name alike, so
    // it ends the search with `file` still NoFile.
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) continue;
    if (handle == INVALID_HANDLE_VALUE) return output;
    if (!SetRemovalOnInterrupt(name.c_str(), FileOf(handle))) {
      CloseHandle(handle);
      DeleteFileW(Widened(name).c_str());
      return output;
    }
    output.file = FileOf(handle);
    output.temporary = std::move(name);
    return output;
  }
  return output;
}

// OPEN_EXISTING suits a device, which cannot be created; CREATE_ALWAYS empties a disk file first.
OutputFile OpenInPlace(const std::wstring& name, DWORD disposition) {
  OutputFile output;
  output.file = FileOf(CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
  return output;
}

}  // namespace

OutputFile OpenOutputFile(const std::string& name) {
  const std::wstring wide = Widened(name);
  const ExistingFile existing = Examine(wide);
  switch (existing.kind) {
    case Existing::Nothing:
      return CreateTemporary(name);
    case Existing::Device:
      return OpenInPlace(wide, OPEN_EXISTING);
    case Existing::DiskFile:
      // Checked before the tests below, because the program's own standard handle could make the
      // file look held open elsewhere.
      if (existing.identity && IsStandardOutputOrError(*existing.identity)) return OpenInPlace(wide, CREATE_ALWAYS);
      if (existing.readOnly) return {};
      if (HeldOpenElsewhere(wide)) {
        Print("%s is open in another program; it is not replaced.\n", name.c_str());
        return {};
      }
      return CreateTemporary(name);
    case Existing::Directory:
    case Existing::Unknown:
      return {};
  }
  return {};
}

bool ReplaceWithTemporary(const std::string& temporary, const std::string& replaced) {
  HeldInterrupts held;
  const std::wstring from = Widened(temporary);
  // MOVEFILE_WRITE_THROUGH makes the call return only once the move has reached the disk.
  const bool renamed =
      MoveFileExW(from.c_str(), Widened(replaced).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!renamed) DeleteFileW(from.c_str());
  // Cleared whether or not the rename worked, since the temporary's name is no longer this
  // output's to remove.
  ClearRemovalOnInterrupt();
  return renamed;
}

void RemoveTemporary(const std::string& temporary) {
  HeldInterrupts held;
  DeleteFileW(Widened(temporary).c_str());
  ClearRemovalOnInterrupt();
}
