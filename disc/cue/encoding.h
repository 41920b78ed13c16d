// The encodings a CUE sheet is saved in: bytes (ASCII, UTF-8 or a code
// page, read as they are), UTF-16 in either byte order, told by its
// byte-order mark or, without one, by where the NUL bytes of its ASCII
// characters lie, and UTF-32, which is recognised to be refused.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

enum class SheetEncoding { Bytes, Utf16LittleEndian, Utf16BigEndian, Utf32 };

// The bytes a caller passes to DetectSheetEncoding: enough for the test of
// the byte pattern.
inline constexpr std::size_t SheetEncodingSample = 256;

// `head` is the start of the sheet, up to SheetEncodingSample bytes.
SheetEncoding DetectSheetEncoding(std::span<const std::uint8_t> head);

// UTF-16 text, a byte-order mark at its start or not, as UTF-8. Every
// U+FEFF is dropped: a mark means nothing inside a sheet either. Nothing is
// returned for an odd number of bytes, an unpaired surrogate or a NUL
// character; `problem` then says which, and where.
std::optional<std::string> DecodeUtf16(std::span<const std::uint8_t> bytes, bool bigEndian, std::string& problem);
