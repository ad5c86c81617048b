// Every route on one map: ten years of runs (3,650 runs of 3,000 points, one a day, around
// four home loops so that streets repeat, with GPS drift and noise). The thinned lines of
// one year and of all ten read in one query, and the GeoJSON of ten years made, against
// reading one run's points; then the size of that GeoJSON and of the map's own wire form,
// and the time a database from before the lines takes to get them.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <numbers>
#include <random>

#include "bench_database.h"
#include "data/c_format.h"
#include "data/route_line.h"
#include "data/track_database.h"
#include "ratio_reporter.h"
#include "support/raw_sql.h"
#include "ui/map_routes.h"

using namespace dorvath;

namespace {

constexpr int kRuns = 3650;
constexpr int kPointsPerRun = 3000;
constexpr int kChosen = kRuns / 2;  // the run whose points are the baseline
constexpr double kStep = 3;         // metres between fixes
constexpr double kHomeLat = 35.68, kHomeLng = 139.76;
constexpr double kInf = std::numeric_limits<double>::infinity();

double StartOf(int run) { return OleDateFromFields(2016, 1, 1, 6, 30) + run; }

struct Metres {
    double x = 0, y = 0;  // east, north of home
};

// Loop k from home: a circle of 1.1 km radius through home, three of them on a 100 m grid of
// streets (each stretch of the circle walked east-west, then north-south), the fourth a
// riverside path that follows the circle itself.
std::vector<Metres> Loop(int k) {
    constexpr double kRadius = 1100, kBlock = 100;
    const double toCentre = k * std::numbers::pi / 2;
    const Metres centre{kRadius * std::cos(toCentre), kRadius * std::sin(toCentre)};
    std::vector<Metres> corners;
    const int steps = k == 3 ? 120 : 14;
    for (int j = 0; j <= steps; ++j) {
        const double a = toCentre + std::numbers::pi + 2 * std::numbers::pi * j / steps;
        Metres p{centre.x + kRadius * std::cos(a), centre.y + kRadius * std::sin(a)};
        if (k != 3) {
            p = {std::round(p.x / kBlock) * kBlock, std::round(p.y / kBlock) * kBlock};
            if (!corners.empty()) corners.push_back({p.x, corners.back().y});
        }
        corners.push_back(p);
    }
    return corners;
}

// A run's fixes: its loop walked from home (again from the start when it is done), the
// receiver's error a slow drift of a few metres plus a metre of noise.
std::vector<TrackPoint> RunPoints(int run, double stime) {
    static const std::vector<Metres> loops[] = {Loop(0), Loop(1), Loop(2), Loop(3)};
    const std::vector<Metres>& loop = loops[run % 4];
    std::mt19937 random(run);
    std::normal_distribution<double> noise(0, 1), drift(0, 0.3);
    const double metresPerLng = 111195 * std::cos(kHomeLat * std::numbers::pi / 180);
    std::vector<TrackPoint> pts(kPointsPerRun);
    size_t c = 0;
    double along = 0, bx = 0, by = 0;
    for (int i = 0; i < kPointsPerRun; ++i) {
        const Metres a = loop[c], b = loop[(c + 1) % loop.size()];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (along >= length) {
            along -= length;
            c = (c + 1) % loop.size();
            --i;
            continue;
        }
        const double t = length > 0 ? along / length : 0;
        bx = std::clamp(0.98 * bx + drift(random), -5.0, 5.0);
        by = std::clamp(0.98 * by + drift(random), -5.0, 5.0);
        const double x = a.x + t * (b.x - a.x) + bx + noise(random);
        const double y = a.y + t * (b.y - a.y) + by + noise(random);
        TrackPoint& p = pts[i];
        p.sindex = i;
        p.time = stime + i / 86400.0;
        p.lat = kHomeLat + y / 111195;
        p.lng = kHomeLng + x / metresPerLng;
        p.dist = i * kStep;
        p.speed = 10.8;
        p.pace = 5.5;
        p.atli = 40;
        along += kStep;
    }
    return pts;
}

struct TenYears : bench::BenchDatabase {
    int chosenId = 0;
    size_t vertices = 0;
    TenYears() {
        // One transaction, no sync: generating 11 million points is not what is measured.
        RawSql::execute(db, "pragma synchronous=off;");
        RawSql::execute(db, "begin transaction;");
        for (int run = 0; run < kRuns; ++run) {
            Track t;
            t.stime = StartOf(run);
            t.etime = t.stime + kPointsPerRun / 86400.0;
            t.numofpt = kPointsPerRun;
            t.dist = (kPointsPerRun - 1) * kStep;
            t.elapsed = kPointsPerRun;
            db.insertTrack(t);
            std::vector<TrackPoint> pts = RunPoints(run, t.stime);
            std::vector<RouteVertex> positions;
            for (TrackPoint& p : pts) {
                p.tkid = t.objid;
                db.insertTrackPoint(p);
                positions.push_back({RoundAsSqlText(p.lat), RoundAsSqlText(p.lng)});
            }
            const std::vector<RouteVertex> line = SimplifyRoute(positions);
            vertices += line.size();
            db.storeRoute(t, line);
            if (run == kChosen) chosenId = t.objid;
        }
        RawSql::execute(db, "commit transaction;");
        RawSql::execute(db, "pragma synchronous=full;");
    }
};

TenYears& Db() {
    static std::unique_ptr<TenYears> db;
    if (!db) {
        std::fprintf(stderr, "generating the 10-year database...\n");
        db = std::make_unique<TenYears>();
    }
    return *db;
}

void PointsOfOneRun(benchmark::State& s) {
    TenYears& d = Db();
    for (auto _ : s)
        if (d.db.trackPoints(d.chosenId).size() != kPointsPerRun) s.SkipWithError("wrong count");
}

void RoutesOfOneYear(benchmark::State& s) {
    TenYears& d = Db();
    for (auto _ : s)
        if (d.db.routesBetween(StartOf(365 * 5), StartOf(365 * 6)).size() != 365)
            s.SkipWithError("wrong run count");
}

void RoutesOfTenYears(benchmark::State& s) {
    TenYears& d = Db();
    for (auto _ : s)
        if (d.db.routesBetween(-kInf, kInf).size() != kRuns) s.SkipWithError("wrong run count");
}

void GeoJsonOfTenYears(benchmark::State& s) {
    TenYears& d = Db();
    for (auto _ : s) benchmark::DoNotOptimize(RoutesGeoJson(d.db.routesBetween(-kInf, kInf)));
}

}  // namespace

BENCHMARK(PointsOfOneRun)->Unit(benchmark::kMillisecond);
BENCHMARK(RoutesOfOneYear)->Unit(benchmark::kMillisecond);
BENCHMARK(RoutesOfTenYears)->Unit(benchmark::kMillisecond);
BENCHMARK(GeoJsonOfTenYears)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    TenYears& d = Db();
    std::printf("%zu vertices kept of %d points (%.1f a run)\n", d.vertices, kRuns * kPointsPerRun,
                static_cast<double>(d.vertices) / kRuns);
    reporter.printRatio("one year", "RoutesOfOneYear", "PointsOfOneRun", "<= 1");
    reporter.printRatio("ten years", "RoutesOfTenYears", "PointsOfOneRun", "<= 10");
    std::printf(
        "routes of one year: %.1f ms (target < 100 ms), of ten years: %.1f ms (target "
        "< 1000 ms), as GeoJSON: %.1f ms\n",
        reporter.seconds("RoutesOfOneYear") * 1e3, reporter.seconds("RoutesOfTenYears") * 1e3,
        reporter.seconds("GeoJsonOfTenYears") * 1e3);
    const auto all = d.db.routesBetween(-kInf, kInf);
    std::printf("GeoJSON file of ten years (dorvath routes): %.2f MB\n",
                RoutesGeoJson(all).size() / 1e6);
    std::printf("the map's routes of ten years on the wire: %.2f MB (target < 4 MB)\n",
                RoutesWire(all).size() / 1e6);
    // The ten years kept for the map's own measure in chromium (bench/startup/routes.js).
    if (const char* keep = std::getenv("DORVATH_BENCH_KEEP"))
        RawSql::execute(d.db, SqlFormat("vacuum into '%s';", std::string(keep) + "/velcan.db"));
    // A database from before the lines, as the first `dorvath routes` after an upgrade finds it.
    RawSql::execute(d.db, "drop table TKROUTE;");
    const auto t0 = std::chrono::steady_clock::now();
    const int filled = d.db.fillMissingRoutes();
    std::printf("lines made again for %d runs in %.1f s\n", filled,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    benchmark::Shutdown();
    return 0;
}
