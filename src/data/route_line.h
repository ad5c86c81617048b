#pragma once
// A run's line as the map of every route draws it: its positions thinned once, when the run
// is stored, so that years of runs read as a few vertices each instead of every point.
#include <string>
#include <vector>

#include "data/track.h"

namespace dorvath {

struct RouteVertex {
    double lat = 0, lng = 0;  // degrees
};

// Douglas-Peucker: every position lies within toleranceMetres of the kept line, the first
// and last are always kept, a straight run keeps two. Positions that are not finite or not
// on the globe are dropped first. Distances are measured on a flat map around the run's
// mean latitude, well under 1% off at the size of a run.
std::vector<RouteVertex> SimplifyRoute(const std::vector<RouteVertex>& points,
                                       double toleranceMetres = 5.0);

// A stored run with its thinned line.
struct RouteRow {
    Track run;
    std::vector<RouteVertex> line;
};

// GeoJSON (RFC 7946) of the routes: a FeatureCollection of one LineString per run, a Point
// for a run of one vertex, [lng, lat] with six decimals; properties objid and start
// ("YYYY-MM-DD HH:MM:SS"). Runs without a vertex are left out.
std::string RoutesGeoJson(const std::vector<RouteRow>& routes);

}  // namespace dorvath
