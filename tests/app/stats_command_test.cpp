// The overview's commands print exactly what a script reads: totals by period, the best
// efforts and a run's splits, TAB-separated, paces in their unit; a bad value is refused
// in one line that names it.
#include <gtest/gtest.h>

#include <algorithm>

#include "../data/temp_dir.h"
#include "data/track_database.h"
#include "run_command.h"

namespace dorvath {
namespace {

using test::RunDorvath;

// Two runs a week apart across the year's end, of 100 m steps at 30 s; the later one has
// ten steps of 20 s.
TEST(OverviewCommands, StatsBestsAndSplitsToTheSecond) {
    test::TempDir dir;
    {
        TrackDatabase db;
        db.open((dir / "velcan.db").string());
        db.createTables();
        for (int k = 0; k < 2; ++k) {
            Track t;
            t.stime = OleDateFromFields(2025, 12, 27 + 7 * k, 6, 30);
            t.elapsed = 1700;
            t.dist = 6000;
            std::vector<TrackPoint> pts(61);
            for (int i = 0; i < 61; ++i) {
                pts[i].time =
                    t.stime + (i * 30 - (k && i > 10 ? std::min(i - 10, 10) * 10 : 0)) * kOneSecond;
                pts[i].dist = i * 100;
            }
            std::vector<Lap> laps;
            db.storeTrack(t, pts, laps);
        }
    }
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--data-dir", dir.path().string()});
        auto r = RunDorvath(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    };
    EXPECT_EQ(run({"stats", "--by", "week"}),
              "2025-12-21\t1\t6.00\t0:28:20\t4:43/km\n2025-12-28\t1\t6.00\t0:28:20\t4:43/km\n");
    EXPECT_EQ(run({"stats", "--by", "year"}),
              "2025\t1\t6.00\t0:28:20\t4:43/km\n2026\t1\t6.00\t0:28:20\t4:43/km\n");
    EXPECT_EQ(run({"bests"}),
              "400m\t0:01:20\t2\t2026-01-03 06:30:00\n"
              "1km\t0:03:20\t2\t2026-01-03 06:30:00\n"
              "1mile\t0:06:50\t2\t2026-01-03 06:30:00\n"
              "5km\t0:23:20\t2\t2026-01-03 06:30:00\n");
    EXPECT_EQ(run({"splits", "2"}).substr(0, 46),
              "1\t0:05:00\t5:00/km\t1000\n2\t0:03:20\t3:20/km\t1000\n");
    // A mile ends at the 17th step, 440 s in.
    EXPECT_EQ(run({"splits", "2", "--unit", "mi"}).substr(0, 23), "1\t0:07:20\t6:57/mi\t1700\n");
    // Each with the value its line must name.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refusals = {
        {{"splits", "9"}, "9"},
        {{"splits", "x9"}, "x9"},
        {{"splits", "2", "--unit", "ft"}, "ft"},
        {{"stats", "--by", "day"}, "day"},
        {{"export", "gpx", "abc", "a.gpx"}, "abc"},
        {{"export", "gpx", "--from", "2026-12-31", "--to", "2026-01-01", "out"}, "2026-12-31"},
        {{"export", "csv", "--from", "2026-13-45", "--to", "2027-01-01", "out"}, "2026-13-45"},
    };
    for (const auto& [bad, value] : refusals) {
        std::vector<std::string> args = bad;
        args.insert(args.begin(), {"--data-dir", dir.path().string()});
        auto r = RunDorvath(args);
        EXPECT_EQ(r.status, 2) << value;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("'" + value + "'"), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace dorvath
