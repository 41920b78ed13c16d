#include "base/system_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "base/windows/closed_pipe.h"
#include "base/windows/wide_text.h"

namespace {

HANDLE Handle(SystemFile file) { return reinterpret_cast<HANDLE>(file); }
SystemFile FileOf(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE ? NoFile : reinterpret_cast<SystemFile>(handle);
}

// One call reads or writes at most this much, well inside a DWORD.
constexpr std::size_t CallLimit = std::size_t{1} << 30;

DWORD CallLength(std::size_t length) { return static_cast<DWORD>(std::min(length, CallLimit)); }

}  // namespace

SystemFile OpenFileForReading(const std::string& path) {
  // Others may go on reading, writing, renaming or removing the file. A
  // directory does not open without FILE_FLAG_BACKUP_SEMANTICS.
  const HANDLE handle = CreateFileW(Widened(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  return FileOf(handle);
}

std::int64_t ReadFileAt(SystemFile file, void* destination, std::size_t length, std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  if (ReadFile(Handle(file), destination, CallLength(length), &got, &at)) return got;
  const DWORD error = GetLastError();
  return error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE ? 0 : -1;
}

std::int64_t WriteToFile(SystemFile file, const void* source, std::size_t length) {
  DWORD put = 0;
  if (WriteFile(Handle(file), source, CallLength(length), &put, nullptr) && put > 0) return put;
  // A pipe whose reader has gone ends the run, as SIGPIPE does on POSIX.
  EndRunIfReaderHasGone(GetLastError());
  return -1;
}

// Windows has no gathered write for ordinary handles: the parts go one by
// one, straight from where they lie.
std::int64_t WritePartsToFile(SystemFile file, const WritePart* parts, int count) {
  std::int64_t total = 0;
  for (int i = 0; i < count; ++i) {
    const std::int64_t put = WriteToFile(file, parts[i].data, parts[i].length);
    if (put < 0) return total > 0 ? total : -1;
    total += put;
    if (static_cast<std::size_t>(put) < parts[i].length) break;
  }
  return total;
}

bool SeekFile(SystemFile file, std::uint64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(Handle(file), to, nullptr, FILE_BEGIN) != 0;
}

std::optional<std::uint64_t> SeekFileToEnd(SystemFile file) {
  LARGE_INTEGER none{}, end{};
  if (!SetFilePointerEx(Handle(file), none, &end, FILE_END)) return std::nullopt;
  return static_cast<std::uint64_t>(end.QuadPart);
}

bool CloseFile(SystemFile file) { return CloseHandle(Handle(file)) != 0; }

SystemFile StandardOutputFile() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return NoFile;
  // The bytes go to the handle itself; the C library's stream must not turn
  // a line feed into CR LF should anything reach it.
  _setmode(_fileno(stdout), _O_BINARY);
  return FileOf(output);
}

// A handle the program opens never becomes one of the standard ones.
void ReserveStandardStreams() {}

SystemFile CreateAnonymousFile() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"svl", 0, name) == 0) return NoFile;
  // GetTempFileNameW has made the file; from here on it is open only with
  // FILE_FLAG_DELETE_ON_CLOSE, which the system honours however the
  // process ends.
  const HANDLE handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, TRUNCATE_EXISTING,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) DeleteFileW(name);
  return FileOf(handle);
}

std::optional<FileIdentity> IdentityOfFile(SystemFile file) {
  BY_HANDLE_FILE_INFORMATION information;
  if (file == NoFile || !GetFileInformationByHandle(Handle(file), &information)) return std::nullopt;
  const std::uint64_t index = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
  return FileIdentity{information.dwVolumeSerialNumber, index};
}

std::optional<FileIdentity> IdentityOfPath(const std::string& path) {
  // No access asked: only the file's information is read.
  const HANDLE handle = CreateFileW(Widened(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> identity = IdentityOfFile(FileOf(handle));
  CloseHandle(handle);
  return identity;
}
