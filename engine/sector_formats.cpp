/*
 * Defines the shared transfer buffer, aligned to a 4096-byte boundary.
 */
#include "engine/sector_formats.h"

alignas(4096) std::uint8_t TransferBuffer[TransferBufferSize];
