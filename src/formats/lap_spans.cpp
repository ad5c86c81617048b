#include "formats/lap_spans.h"

#include <cmath>

namespace dorvath {

std::vector<LapSpan> LapSpans(const Track& run, const std::vector<TrackPoint>& points,
                              const std::vector<Lap>& laps) {
    if (laps.empty()) return {{0, points.size(), run.stime, run.elapsed, run.dist, run.kcal}};
    std::vector<LapSpan> out;
    size_t at = 0;
    double lapStart = run.stime;
    for (const Lap& l : laps) {
        const size_t first = at;
        while (at < points.size() && points[at].sindex < l.ei) ++at;
        out.push_back(
            {first, at, first < at ? points[first].time : lapStart, l.time, l.dist, l.kcal});
        lapStart += l.time / 86400.0;
    }
    if (at < points.size()) {
        const TrackPoint &a = points[at], &b = points.back();
        int lapKcal = 0;
        for (const Lap& l : laps) lapKcal += l.kcal;
        out.push_back({at, points.size(), a.time,
                       static_cast<int>(std::llround((b.time - a.time) * 86400)),
                       b.dist - (at > 0 ? points[at - 1].dist : a.dist), run.kcal - lapKcal});
    }
    return out;
}

}  // namespace dorvath
