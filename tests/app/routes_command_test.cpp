// `dorvath routes` writes one GeoJSON feature per run of the days asked for, [lng, lat]
// vertices close to the run's points and far fewer of them; bad days are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "../data/temp_dir.h"
#include "data/track_database.h"
#include "run_command.h"
#include "support/raw_sql.h"

namespace dorvath {
namespace {

using test::RunDorvath;

TEST(RoutesCommand, AYearsRunsAsGeoJsonCloseToTheirPoints) {
    test::TempDir dir;
    std::map<int, std::vector<TrackPoint>> runs;  // of 2025, by objid
    {
        TrackDatabase db;
        db.open((dir / "velcan.db").string());
        db.createTables();
        // Two runs of 2025, the second a second before its end, and one of 2026: 2 km along a
        // curving road with a 2 m wobble, a fix every 2 m.
        for (const double start :
             {OleDateFromFields(2025, 6, 1, 7), OleDateFromFields(2025, 12, 31, 23, 59, 59),
              OleDateFromFields(2026, 1, 1, 6)}) {
            Track t{.stime = start};
            std::vector<TrackPoint> pts(1000);
            for (int i = 0; i < 1000; ++i)
                pts[i] = {.time = start + i * kOneSecond,
                          .lat = 51.5 + i * 1.8e-5 + 2e-5 * std::sin(i * 0.9),
                          .lng = -0.12 + 1e-3 * std::sin(i / 150.0)};
            std::vector<Lap> laps;
            db.storeTrack(t, pts, laps);
            if (start < OleDateFromFields(2026, 1, 1)) runs[t.objid] = pts;
        }
        RawSql::execute(db, "delete from TKROUTE;");  // as a database from before the lines
    }
    const std::string file = (dir / "routes.geojson").string();
    auto r = RunDorvath({"--data-dir", dir.path().string(), "routes", "--year", "2025", file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "wrote 2 runs\n");
    const nlohmann::json json = nlohmann::json::parse(test::ReadBytes(file));
    EXPECT_EQ(json["type"], "FeatureCollection");
    ASSERT_EQ(json["features"].size(), 2u);
    for (const auto& feature : json["features"]) {
        EXPECT_EQ(feature["geometry"]["type"], "LineString");
        const std::vector<TrackPoint>& pts = runs.at(feature["properties"]["objid"].get<int>());
        const auto& line = feature["geometry"]["coordinates"];
        EXPECT_LT(line.size(), pts.size() / 5);
        for (const auto& v : line) {
            double nearest = INFINITY;
            for (const TrackPoint& p : pts)
                nearest = std::min(nearest, PointDistance(v[1], v[0], p.lat, p.lng));
            EXPECT_LT(nearest, 10);
        }
    }
    r = RunDorvath({"--data-dir", dir.path().string(), "routes", "--from", "2025-12-31", "--to",
                    "2025-01-01", file});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "dorvath routes: --from '2025-12-31' lies after --to '2025-01-01'\n");
}

}  // namespace
}  // namespace dorvath
