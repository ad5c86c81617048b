#pragma once
// What the list page's views share: the selected day's runs, the open run's points and
// laps, and its line thinned for the map.
#include <vector>

#include "data/track.h"

namespace dorvath {

struct RunViews {
    std::vector<Track> dayTracks;
    std::vector<TrackPoint> trackPoints;
    std::vector<Lap> trackLaps;
    std::vector<TrackPoint> mapPoints;
};

}  // namespace dorvath
