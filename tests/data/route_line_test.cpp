// A run's thinned line: within 5 m of every position, far fewer vertices; kept per run in
// TKROUTE, read back by dates, made again when missing or damaged, deleted with its run.
#include "data/route_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "data/c_format.h"
#include "support/raw_sql.h"
#include "support/with_database.h"

namespace dorvath {
namespace {

constexpr double kMetre = 1 / 111195.0;  // degrees of latitude

// Metres from p to the segment a-b, on a flat map around p.
double MetresToSegment(RouteVertex p, RouteVertex a, RouteVertex b) {
    const double east = std::cos(p.lat * std::numbers::pi / 180) / kMetre, north = 1 / kMetre;
    const double ax = (a.lng - p.lng) * east, ay = (a.lat - p.lat) * north;
    const double dx = (b.lng - a.lng) * east, dy = (b.lat - a.lat) * north;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0) : 0;
    return std::hypot(ax + t * dx, ay + t * dy);
}

// A walk along streets: 300 m east, 300 m north and so on, a fix every 3 m, 1.5 m of noise;
// bad fixes in between when asked for.
std::vector<RouteVertex> Walk(double noiseMetres, int legs, bool withBadPoints = false) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, noiseMetres);
    std::vector<RouteVertex> out;
    double x = 0, y = 0;
    for (int i = 0; i < legs * 100; ++i) {
        (i / 100 % 2 ? y : x) += 3;
        out.push_back(
            {35.68 + (y + noise(random)) * kMetre, 139.76 + (x + noise(random)) * 1.23 * kMetre});
        if (withBadPoints && i % 50 == 7)
            out.insert(out.end(), {{NAN, 139.7}, {35.6, INFINITY}, {91, 0}, {0, -181}});
    }
    return out;
}

struct Shape {
    const char* name;
    std::vector<RouteVertex> points;
    size_t least, most;  // vertices kept
};

void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

class SimplifyShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(SimplifyShapes, EveryPositionLiesWithin5mOfFewVertices) {
    const std::vector<RouteVertex>& points = GetParam().points;
    const std::vector<RouteVertex> line = SimplifyRoute(points);
    EXPECT_GE(line.size(), GetParam().least);
    EXPECT_LE(line.size(), GetParam().most);
    if (points.empty()) return;
    EXPECT_TRUE(line.front().lat == points.front().lat && line.back().lng == points.back().lng);
    for (const RouteVertex& p : points) {
        if (!(std::fabs(p.lat) <= 90 && std::fabs(p.lng) <= 180)) continue;
        double nearest = MetresToSegment(p, line[0], line[0]);
        for (size_t k = 0; k + 1 < line.size(); ++k)
            nearest = std::min(nearest, MetresToSegment(p, line[k], line[k + 1]));
        ASSERT_LE(nearest, 5.05) << p.lat << "," << p.lng;  // 1% for the flat map
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SimplifyShapes,
                         ::testing::Values(Shape{"Empty", {}, 0, 0},
                                           Shape{"OnePoint", {{35.1, 139.2}}, 1, 1},
                                           Shape{"Straight", Walk(0, 1), 2, 2},
                                           Shape{"BadPointsDropped", Walk(0, 1, true), 2, 2},
                                           Shape{"NoisyStreets", Walk(1.5, 30), 31, 300}),
                         [](const auto& info) { return std::string(info.param.name); });

class RouteTable : public test::WithDatabase {
  protected:
    Track store(double stime, const std::vector<RouteVertex>& positions) {
        Track t{.stime = stime, .numofpt = static_cast<int32_t>(positions.size())};
        std::vector<TrackPoint> pts;
        for (const RouteVertex& p : positions)
            pts.push_back({.time = stime + pts.size() * kOneSecond, .lat = p.lat, .lng = p.lng});
        std::vector<Lap> laps;
        db.storeTrack(t, pts, laps);
        return t;
    }
    void expectLines(const std::vector<Track>& runs) {
        const std::vector<RouteRow> rows = db.routesBetween(45000, 45002);
        ASSERT_EQ(rows.size(), runs.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(rows[r].run.objid, runs[r].objid);
            ASSERT_EQ(rows[r].line.size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i) {
                EXPECT_NEAR(rows[r].line[i].lat, expected[i].lat, 1e-5);  // a float's rounding
                EXPECT_NEAR(rows[r].line[i].lng, expected[i].lng, 1e-5);
            }
        }
    }
    std::vector<RouteVertex> loop = Walk(1.5, 10), expected;
};

TEST_F(RouteTable, KeptWithTheRunReadByDatesMadeAgainAndDeleted) {
    EXPECT_FALSE(db.tableExists("TKROUTE"));
    for (RouteVertex& p : loop) p = {RoundAsSqlText(p.lat), RoundAsSqlText(p.lng)};
    expected = SimplifyRoute(loop);
    const Track b = store(45001.25, loop), a = store(45000.25, loop), none = store(45001.5, {});
    store(45002.25, loop);  // after the dates asked for
    expectLines({a, b});    // by start; the run without positions has no line
    EXPECT_TRUE(db.runsWithoutRoutes().empty());
    // A damaged line and a missing one are left out, then made again; a stray row goes.
    RawSql::execute(db, CFormat("update TKROUTE set n = n + 1 where tkid = %d;", a.objid));
    RawSql::execute(db, CFormat("delete from TKROUTE where tkid = %d;", b.objid));
    RawSql::execute(db, "insert into TKROUTE values (999, 45000.3, 0, x'');");
    expectLines({});
    EXPECT_EQ(db.runsWithoutRoutes().size(), 2u);
    EXPECT_EQ(db.fillMissingRoutes(), 2);
    expectLines({a, b});
    EXPECT_EQ(count("TKROUTE"), 4);
    db.deleteTrack(a.objid);
    db.deleteTrack(none.objid);
    expectLines({b});
    EXPECT_EQ(count("TKROUTE"), 2);
}

}  // namespace
}  // namespace dorvath
