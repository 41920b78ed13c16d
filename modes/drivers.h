// The nine conversion drivers. Each announces its conversion, opens its files,
// sets the block sizes in RunSettings, has the stream located and copied.
#pragma once

void ConvertCueToRaw();
void ConvertCueToMpeg();
void ConvertCueToDat();
void ConvertRawToMpeg();
void ConvertRawToDat();
void ConvertDatToMpeg();
void ConvertCifToMpeg();
void ConvertMpegToMpeg();
void ConvertMpegToDat();
