#include "engine/sector_formats.h"

std::uint8_t TransferBuffer[TransferBufferSize];
