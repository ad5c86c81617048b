#include "data/run_stats.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "data/c_format.h"

namespace dorvath {
namespace {

int RoundedSeconds(double days) {
    const long long s = std::llround(days * 86400.0);
    return static_cast<int>(std::clamp<long long>(s, 0, std::numeric_limits<int>::max()));
}

// Efforts are compared by their rounded seconds: of equal ones the earliest is kept.
struct Found {
    int seconds = -1;
    size_t start = 0;
    void offer(double days, size_t i) {
        const int s = RoundedSeconds(days);
        if (seconds < 0 || s < seconds) *this = {s, i};
    }
};

// Within a clean stretch time and distance only grow: for each end j the latest start i
// that lies D behind it and at least the record's time before it is the fastest, and both
// bounds only move forward with j.
void FastestIn(const std::vector<TimeAndDistance>& p, Stretch s, const EffortDistance& d,
               Found& best) {
    // Half a second less, so that the rounded time is never below the record.
    const double least = (d.least - 0.5) * kOneSecond;
    size_t byDist = s.begin, byTime = s.begin;
    for (size_t j = s.begin + 1; j < s.end; ++j) {
        if (p[j].dist - p[s.begin].dist < d.metres || p[j].time - p[s.begin].time < least) continue;
        while (byDist + 1 < j && p[j].dist - p[byDist + 1].dist >= d.metres) ++byDist;
        while (byTime + 1 < j && p[j].time - p[byTime + 1].time >= least) ++byTime;
        const size_t i = std::min(byDist, byTime);
        best.offer(p[j].time - p[i].time, i);
    }
}

std::vector<TimeAndDistance> TimesAndDistances(const std::vector<TrackPoint>& points) {
    std::vector<TimeAndDistance> out;
    out.reserve(points.size());
    for (const TrackPoint& p : points) out.push_back({p.time, p.dist});
    return out;
}

}  // namespace

std::vector<Stretch> CleanStretches(const std::vector<TimeAndDistance>& p) {
    std::vector<Stretch> out;
    if (p.empty()) return out;
    size_t begin = 0;
    for (size_t k = 1; k < p.size(); ++k) {
        // Stored dates carry up to 0.09 s of rounding: a step under half a second is the
        // same watch second.
        const double seconds = (p[k].time - p[k - 1].time) * 86400.0;
        const double metres = p[k].dist - p[k - 1].dist;
        if (!(seconds >= 0.5) || !(metres >= 0) || metres > kFastestStep * seconds) {
            out.push_back({begin, k});
            begin = k;
        }
    }
    out.push_back({begin, p.size()});
    return out;
}

RunEfforts BestEfforts(const std::vector<TimeAndDistance>& points) {
    RunEfforts out;
    if (points.size() < 2) return out;
    const std::vector<Stretch> stretches = CleanStretches(points);
    for (int e = 0; e < kEfforts; ++e) {
        Found f;
        for (const Stretch& s : stretches) FastestIn(points, s, kEffortDistances[e], f);
        if (f.seconds >= 0) out[e] = {f.seconds, static_cast<int>(f.start)};
    }
    return out;
}

RunEfforts BestEfforts(const std::vector<TrackPoint>& points) {
    return BestEfforts(TimesAndDistances(points));
}

std::vector<Split> Splits(const std::vector<TimeAndDistance>& p, double splitMetres) {
    std::vector<Split> out;
    if (p.size() < 2 || !(splitMetres > 0)) return out;
    const double d0 = p.front().dist;
    size_t end = 0;  // where the previous split ended
    for (size_t j = 1; j < p.size(); ++j) {
        // One point far enough on may end more than one split.
        while (p[j].dist - d0 >= (static_cast<double>(out.size()) + 1) * splitMetres) {
            out.push_back({static_cast<int>(out.size()) + 1,
                           RoundedSeconds(p[j].time - p[end].time), p[j].dist - p[end].dist});
            end = j;
        }
    }
    if (end + 1 < p.size())
        out.push_back({static_cast<int>(out.size()) + 1,
                       RoundedSeconds(p.back().time - p[end].time), p.back().dist - p[end].dist});
    return out;
}

std::vector<Split> Splits(const std::vector<TrackPoint>& points, double splitMetres) {
    return Splits(TimesAndDistances(points), splitMetres);
}

void Add(Totals& to, const Track& run) {
    ++to.runs;
    to.metres += run.dist;
    to.seconds += run.elapsed;
}

double RunDay(double stime) {
    const DateTimeFields f = OleDateToFields(stime);
    return OleDateFromFields(f.year, f.month, f.day);
}

double WeekStart(double day) {
    const DateTimeFields f = OleDateToFields(day);
    return OleDateFromFields(f.year, f.month, f.day) - f.dayOfWeek;
}

std::vector<PeriodTotals> TotalsBy(const std::vector<Track>& runs, Period by) {
    std::map<double, PeriodTotals> periods;
    for (const Track& run : runs) {
        const double day = RunDay(run.stime);
        const DateTimeFields f = OleDateToFields(day);
        double start = 0;
        std::string name;
        switch (by) {
            case Period::Week: {
                start = WeekStart(day);
                name = FormatDay(OleDateToFields(start));
                break;
            }
            case Period::Month:
                start = OleDateFromFields(f.year, f.month, 1);
                name = CFormat("%04d-%02d", f.year, f.month);
                break;
            case Period::Year:
                start = OleDateFromFields(f.year, 1, 1);
                name = CFormat("%04d", f.year);
                break;
        }
        PeriodTotals& p = periods[start];
        p.period = name;
        p.start = start;
        Add(p.totals, run);
    }
    std::vector<PeriodTotals> out;
    out.reserve(periods.size());
    for (auto& [start, p] : periods) out.push_back(std::move(p));
    return out;
}

}  // namespace dorvath
