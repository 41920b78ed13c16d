// Where a track's pregap and its index points lie, found in the Q
// sub-channel: the table of contents gives only each track's index 1. Q's
// track number never decreases over a session, nor its index within a
// track, so each boundary is found by bisection, a few dozen Q reads a
// track.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "disc/drive/mmc.h"
#include "disc/model/image_layout.h"

// The position Q gives for `sector` itself.
using QReader = std::function<QPosition(std::int64_t sector)>;

// The first sector in [low, start) whose Q names `track` or a later one,
// `start` (its index 1) when none does: the start of the track's pregap.
std::int64_t FindPregapStart(const QReader& readQ, int track, std::int64_t low, std::int64_t start);

// The index points after index 1 of the track that runs from its index 1
// at `start` up to `end`: the first sector of each, in order.
std::vector<IndexPoint> FindIndexPoints(const QReader& readQ, int track, std::int64_t start, std::int64_t end);
