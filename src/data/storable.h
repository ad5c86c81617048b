#pragma once
// The one table of what a run may hold to be stored: values the database, the views and
// every export can carry. Everything a watch can record passes; what is refused is truly
// unusable (not a finite number, a date no calendar has, a position off the globe). The
// download and the track file both ask here.
#include <vector>

#include "data/result.h"
#include "data/track.h"

namespace dorvath {

// ok, or which value of which record is unusable ("the latitude of point 8 is 95.000000").
Result<> CheckStorable(const Track& run, const std::vector<TrackPoint>& points,
                       const std::vector<Lap>& laps);

}  // namespace dorvath
