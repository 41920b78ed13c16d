// Expected texts and bytes that many end-to-end tests share.
#pragma once

#include <string>

#include "tests/support/fixtures.h"

inline const std::string Searching = "\xFE                 -> searching \r";
inline const std::string Writing = "\xFE                 -> writing...\r";
inline const std::string FirstProgress = "\xFE 0% [00:00:00] \r";

// The three opening lines and the settings summary of a driver.
std::string Opening(const std::string& source, const std::string& destination, const std::string& method,
                    const std::string& summary = "");

std::string Completed(const std::string& output);

// The heading of the track listing, and one of its rows.
inline const std::string ListingHeading =
    " Track #     mm:ss.ff     Sector Size          LBA Start        LBA End    \n";
std::string ListingRow(int row, const char* time, int size, long start, long end);

// The DAT header as written for a file of `fileSize` bytes: the template
// with the true RIFF size and data length.
Bytes DatHeaderFor(std::size_t fileSize);

// Header, 30 lead-in sectors and one data sector per 2324 bytes of `stream`,
// a final shorter piece padded with zeros: what mpg2dat must write.
Bytes ExpectedMpegDat(const Bytes& stream);
