// The block copier in which every conversion ends.
#pragma once

#include <cstdint>

// Copies InputStream from InputPosition (where the stream must stand) up to
// `end` through TransferBuffer: blocks of ReadChunkSize bytes, of which the
// first WriteChunkSize are written (or, under mpg2dat, wrapped in a DAT
// sector), then the whole sectors left over one by one. Runs the corrections
// when they are switched on, shows the progress line and closes
// OutputStream. Returns false when the output could not be written.
bool CopyStream(std::uint64_t end);
