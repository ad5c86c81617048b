#pragma once
// The points of a run as every export reads them, in the order they were recorded, and
// its laps for the exports that carry laps.
#include <vector>

#include "data/result.h"
#include "data/track.h"
#include "data/track_database.h"

namespace dorvath {

struct RunPointsAndLaps {
    std::vector<TrackPoint> points;
    std::vector<Lap> laps;
};

// A database error becomes a failed result instead of escaping into the caller's page.
Result<std::vector<TrackPoint>> ReadRunPoints(const Track& track, TrackDatabase& db);
Result<RunPointsAndLaps> ReadRunPointsAndLaps(const Track& track, TrackDatabase& db);

}  // namespace dorvath
