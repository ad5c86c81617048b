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

namespace {

// Periods counted in whole numbers, one more each period: weeks from the Sunday of OLE day
// 1, months from year 0, years.
long PeriodIndex(double day, Period by) {
    const DateTimeFields f = OleDateToFields(day);
    switch (by) {
        case Period::Week:
            return std::lround(std::floor((WeekStart(day) - 1) / 7));
        case Period::Month:
            return f.year * 12L + f.month - 1;
        case Period::Year:
            break;
    }
    return f.year;
}

PeriodTotals EmptyPeriod(long index, Period by) {
    PeriodTotals p;
    switch (by) {
        case Period::Week:
            p.start = static_cast<double>(index) * 7 + 1;
            p.period = FormatDay(OleDateToFields(p.start));
            break;
        case Period::Month: {
            const int year = static_cast<int>(index / 12), month = static_cast<int>(index % 12) + 1;
            p.start = OleDateFromFields(year, month, 1);
            p.period = CFormat("%04d-%02d", year, month);
            break;
        }
        case Period::Year:
            p.start = OleDateFromFields(static_cast<int>(index), 1, 1);
            p.period = CFormat("%04d", index);
            break;
    }
    return p;
}

void AddTo(PeriodTotals& p, const Track& run, double day) {
    Add(p.totals, run);
    if (p.firstRunDay == 0 || day < p.firstRunDay) p.firstRunDay = day;
}

}  // namespace

std::vector<PeriodTotals> TotalsBy(const std::vector<Track>& runs, Period by) {
    std::map<long, PeriodTotals> periods;
    for (const Track& run : runs) {
        const double day = RunDay(run.stime);
        const long k = PeriodIndex(day, by);
        auto it = periods.find(k);
        if (it == periods.end()) it = periods.emplace(k, EmptyPeriod(k, by)).first;
        AddTo(it->second, run, day);
    }
    std::vector<PeriodTotals> out;
    out.reserve(periods.size());
    for (auto& [k, p] : periods) out.push_back(std::move(p));
    return out;
}

std::vector<PeriodTotals> TotalsBy(const std::vector<Track>& runs, Period by, double from,
                                   double to) {
    const long first = PeriodIndex(from, by), last = PeriodIndex(to, by);
    std::vector<PeriodTotals> out;
    for (long k = first; k <= last; ++k) out.push_back(EmptyPeriod(k, by));
    for (const Track& run : runs) {
        const double day = RunDay(run.stime);
        const long k = PeriodIndex(day, by);
        if (k >= first && k <= last) AddTo(out[static_cast<size_t>(k - first)], run, day);
    }
    return out;
}

Totals TotalOf(const std::vector<Track>& runs) {
    Totals all;
    for (const Track& run : runs) Add(all, run);
    return all;
}

}  // namespace dorvath
