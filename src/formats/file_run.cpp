#include "formats/file_run.h"

#include <algorithm>
#include <cmath>

#include "data/storable.h"

namespace dorvath {

double UtcSeconds(double date, int utcOffsetMinutes) {
    return (date - utcOffsetMinutes / 1440.0 - kOleUnixEpoch) * 86400.0;
}

double WallClockDate(double utcSeconds, int utcOffsetMinutes) {
    return kOleUnixEpoch + utcSeconds / 86400.0 + utcOffsetMinutes / 1440.0;
}

namespace {

// Distances from the file where it has them; a point without one goes on from the point
// before by the haversine step, so a file that names a few distances still adds up.
void FillDistances(const std::vector<const FilePoint*>& in, std::vector<TrackPoint>& out) {
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i]->metres) {
            out[i].dist = *in[i]->metres;
        } else if (i > 0) {
            out[i].dist = out[i - 1].dist +
                          PointDistance(out[i - 1].lat, out[i - 1].lng, out[i].lat, out[i].lng);
        }
    }
}

// Speeds in km/h from the file, else over the neighbouring points; the watch's point pace
// (minutes per kilometre) follows from it.
void FillSpeeds(const std::vector<const FilePoint*>& in, std::vector<TrackPoint>& out) {
    const size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
        double kmh = 0;
        if (in[i]->metresPerSecond) {
            kmh = *in[i]->metresPerSecond * 3.6;
        } else if (n > 1) {
            const size_t a = i > 0 ? i - 1 : i, b = i + 1 < n ? i + 1 : i;
            const double seconds = in[b]->utc - in[a]->utc;
            if (seconds > 0) kmh = (out[b].dist - out[a].dist) / seconds * 3.6;
        }
        out[i].speed = std::max(0.0, kmh);
        out[i].pace = out[i].speed > 0 ? 60.0 / out[i].speed : 0;
    }
}

}  // namespace

Result<StoredRun> ToStoredRun(const FileRun& run, int offset) {
    using R = Result<StoredRun>;
    std::vector<const FilePoint*> kept;
    std::vector<size_t> keptBefore(run.points.size() + 1, 0);  // file index -> kept index
    for (size_t i = 0; i < run.points.size(); ++i) {
        keptBefore[i] = kept.size();
        if (run.points[i].hasPosition) kept.push_back(&run.points[i]);
    }
    keptBefore[run.points.size()] = kept.size();
    if (kept.empty())
        return R::failure(run.points.empty() ? "it holds no points"
                                             : "none of its points has a position");
    size_t back = 0, forward = 0;
    for (size_t i = 1; i < kept.size(); ++i) {
        if (kept[i]->utc < kept[i - 1]->utc) ++back;
        if (kept[i]->utc > kept[i - 1]->utc) ++forward;
    }
    if (back > forward) return R::failure("its times run backwards");

    StoredRun s;
    s.points.resize(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        TrackPoint& p = s.points[i];
        p.time = WallClockDate(kept[i]->utc, offset);
        p.lat = kept[i]->lat;
        p.lng = kept[i]->lng;
        p.atli = kept[i]->altitude.value_or(0);
    }
    FillDistances(kept, s.points);
    FillSpeeds(kept, s.points);

    const double firstUtc = kept.front()->utc, lastUtc = kept.back()->utc;
    Track& t = s.track;
    t.stime = WallClockDate(run.startUtc.value_or(firstUtc), offset);
    t.etime = s.points.back().time;
    t.numofpt = static_cast<int32_t>(s.points.size());
    const double seconds = run.seconds.value_or(lastUtc - run.startUtc.value_or(firstUtc));
    t.elapsed = static_cast<int32_t>(std::clamp(std::llround(seconds), 0LL, 0x7fffffffLL));
    t.dist = run.metres.value_or(s.points.back().dist - s.points.front().dist);
    if (run.metresPerSecond)
        t.pace = *run.metresPerSecond * 3.6;
    else
        t.pace = t.elapsed > 0 ? t.dist / t.elapsed * 3.6 : 0;
    t.kcal = run.kcal.value_or(0);
    s.firstPointTime = s.points.front().time;

    // Each lap from its first point to the next lap's; a lap whose points were all left
    // out (no position) keeps its totals with no points.
    for (size_t i = 0; i < run.laps.size(); ++i) {
        const FileLap& f = run.laps[i];
        const size_t endFile =
            i + 1 < run.laps.size() ? run.laps[i + 1].firstPoint : run.points.size();
        Lap l;
        l.si = static_cast<int32_t>(keptBefore[std::min(f.firstPoint, run.points.size())]);
        l.ei = static_cast<int32_t>(
            keptBefore[std::min(std::max(endFile, f.firstPoint), run.points.size())]);
        const bool hasPoints = l.ei > l.si;
        const TrackPoint* a = hasPoints ? &s.points[l.si] : nullptr;
        const TrackPoint* b = hasPoints ? &s.points[l.ei - 1] : nullptr;
        const double lapSeconds = f.seconds.value_or(hasPoints ? (b->time - a->time) * 86400 : 0);
        l.time = static_cast<int32_t>(std::clamp(std::llround(lapSeconds), 0LL, 0x7fffffffLL));
        // The points before the lap's first belong to the lap before: its distance starts
        // where that one ended.
        const double lapStartDist = l.si > 0 ? s.points[l.si - 1].dist : (a ? a->dist : 0);
        l.dist = static_cast<float>(f.metres.value_or(hasPoints ? b->dist - lapStartDist : 0));
        l.kcal = f.kcal.value_or(0);
        l.pace = l.time > 0 ? static_cast<float>(l.dist / l.time * 3.6) : 0.0f;
        s.laps.push_back(l);
    }
    if (Result<> usable = CheckStorable(s.track, s.points, s.laps); !usable)
        return R::failure(usable.reason);
    return R::success(std::move(s));
}

}  // namespace dorvath
