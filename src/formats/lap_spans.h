#pragma once
// The laps as the exports that carry laps write them (TCX, FIT): a span per stored lap
// holding the points with si <= sindex < ei, then, when points follow the last lap marker,
// one more span of those, so that every point is written. A run without laps is one span.
#include <cstddef>
#include <vector>

#include "data/track.h"

namespace dorvath {

struct LapSpan {
    size_t first = 0, end = 0;  // points [first, end)
    double startTime = 0;       // wall-clock date
    int seconds = 0;
    double metres = 0;
    int kcal = 0;
};

std::vector<LapSpan> LapSpans(const Track& run, const std::vector<TrackPoint>& points,
                              const std::vector<Lap>& laps);

}  // namespace dorvath
