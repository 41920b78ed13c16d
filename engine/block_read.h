// Reading one block of the input into TransferBuffer, for the copier and
// for the pack test that replaces a broken block.
#pragma once

#include <cstdint>

// Reads the next `length` bytes of InputStream into TransferBuffer and moves
// InputPosition past them; false when the input ended first, which ends the
// copy so that no stale buffer bytes reach the output.
bool ReadBlock(std::uint32_t length);
