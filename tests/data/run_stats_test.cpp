// The overview's figures on constructed runs: best efforts (by hand, glitches among them),
// splits of a kilometre and of a mile, totals by week, month and year, and the
// best efforts kept in step with the runs stored and deleted.
#include "data/run_stats.h"

#include <gtest/gtest.h>

#include <array>

#include "data/track_database.h"
#include "support/raw_sql.h"
#include "temp_dir.h"

namespace dorvath {
namespace {

const double kStart = OleDateFromFields(2026, 3, 1, 7, 0, 0);

// Points `metres` apart, the k-th `seconds[k]` after the one before.
std::vector<TimeAndDistance> Steps(double metres, const std::vector<double>& seconds) {
    std::vector<TimeAndDistance> p{{kStart, 0}};
    for (double s : seconds) p.push_back({p.back().time + s * kOneSecond, p.back().dist + metres});
    return p;
}

TEST(BestEfforts, TheFastestStretchThatCoversEachDistanceToTheSecond) {
    // 100 m steps: 30 s each, but steps 10 to 19 take 20 s.
    std::vector<double> steps(60, 30);
    for (int k = 10; k < 20; ++k) steps[k] = 20;
    const RunEfforts e = BestEfforts(Steps(100, steps));
    EXPECT_EQ(e[0].seconds, 80);  // 400 m inside the fast part
    EXPECT_EQ(e[1].seconds, 200);
    EXPECT_EQ(e[1].startIndex, 10);
    EXPECT_EQ(e[2].seconds, 10 * 20 + 7 * 30);  // 17 steps, the 10 fast ones among them
    EXPECT_EQ(e[3].seconds, 50 * 30 - 10 * 10);
    for (int k = 4; k < kEfforts; ++k) EXPECT_FALSE(e[k].covered()) << k;   // a 6 km run
    EXPECT_FALSE(BestEfforts(Steps(100, {30, 30, 30})).front().covered());  // 300 m
}

// A run of `n` fixes a second apart at 4 m/s, with one glitch at fix 1000.
enum class Glitch { None, ClockBack, ClockStuck, DistanceJump, ShrinkingDistance, AllOneTime };
std::vector<TimeAndDistance> GlitchedRun(int n, Glitch g) {
    std::vector<TimeAndDistance> p;
    double t = kStart, d = 0;
    for (int k = 0; k < n; ++k) {
        const bool at = k == 1000;
        if (k > 0) {
            t += (g == Glitch::AllOneTime || (at && g == Glitch::ClockStuck) ? 0
                  : at && g == Glitch::ClockBack                             ? -60
                                                                             : 1) *
                 kOneSecond;
            d += at && g == Glitch::DistanceJump        ? 5000
                 : at && g == Glitch::ShrinkingDistance ? -8
                                                        : 4;
        }
        p.push_back({t, d});
    }
    return p;
}

struct GlitchCase {
    const char* name;
    std::vector<TimeAndDistance> points;
    std::array<int, kEfforts> seconds;  // -1: not covered
};

class Glitches : public testing::TestWithParam<GlitchCase> {};

// By hand: 4 m/s gives 400 m in 100 s, 1 km in 250 s, a mile in 403 steps and 5 km in
// 1250; a glitch at fix 1000 leaves two stretches of 999 steps (3996 m) each.
INSTANTIATE_TEST_SUITE_P(
    BestEfforts, Glitches,
    testing::Values(
        GlitchCase{"Clean", GlitchedRun(2000, Glitch::None), {100, 250, 403, 1250, -1, -1, -1}},
        GlitchCase{
            "ClockBack", GlitchedRun(2000, Glitch::ClockBack), {100, 250, 403, -1, -1, -1, -1}},
        GlitchCase{
            "ClockStuck", GlitchedRun(2000, Glitch::ClockStuck), {100, 250, 403, -1, -1, -1, -1}},
        GlitchCase{"DistanceJump",
                   GlitchedRun(2000, Glitch::DistanceJump),
                   {100, 250, 403, -1, -1, -1, -1}},
        GlitchCase{"ShrinkingDistance",
                   GlitchedRun(2000, Glitch::ShrinkingDistance),
                   {100, 250, 403, -1, -1, -1, -1}},
        GlitchCase{"OnePoint", GlitchedRun(1, Glitch::None), {-1, -1, -1, -1, -1, -1, -1}},
        GlitchCase{
            "EqualTimes", GlitchedRun(2000, Glitch::AllOneTime), {-1, -1, -1, -1, -1, -1, -1}},
        // 400 m in 34 s: within a step a runner could make, but faster than the record.
        GlitchCase{"FasterThanTheRecord",
                   Steps(11.9, std::vector<double>(200, 1)),
                   {44, 132, -1, -1, -1, -1, -1}}),
    [](const testing::TestParamInfo<GlitchCase>& i) { return std::string(i.param.name); });

TEST_P(Glitches, EffortsLieWithinOneCleanStretch) {
    const RunEfforts e = BestEfforts(GetParam().points);
    for (int k = 0; k < kEfforts; ++k) {
        EXPECT_EQ(e[k].seconds, GetParam().seconds[k]) << kEffortDistances[k].name;
        if (e[k].covered()) {
            EXPECT_GE(e[k].seconds, kEffortDistances[k].least);
        }
    }
}

TEST(Splits, KilometresOrMilesTheLastOneShorter) {
    // 250 m per minute, 18 steps: 4.5 km.
    const auto p = Steps(250, std::vector<double>(18, 60));
    const std::vector<Split> km = Splits(p, kKilometre);
    ASSERT_EQ(km.size(), 5u);
    EXPECT_EQ(km[0].seconds, 240);
    EXPECT_DOUBLE_EQ(km[4].metres, 500);
    EXPECT_EQ(km[4].seconds, 120);
    const std::vector<Split> miles = Splits(p, kMile);
    ASSERT_EQ(miles.size(), 3u);  // at 1750 m and 3250 m, then the last 1250 m
    EXPECT_EQ(miles[0].seconds, 7 * 60);
    EXPECT_DOUBLE_EQ(miles[1].metres, 1500);
    EXPECT_DOUBLE_EQ(miles[2].metres, 1250);
}

TEST(Totals, ARunBelongsToTheDayOfItsStartAndWeeksStartOnSunday) {
    auto run = [](double stime, double dist) {
        Track t;
        t.stime = stime;
        t.dist = dist;
        t.elapsed = 1800;
        return t;
    };
    const std::vector<Track> runs = {
        run(OleDateFromFields(2025, 12, 31, 23, 59, 59) + 0.4 * kOneSecond, 5000),  // 23:59:59
        run(OleDateFromFields(2025, 12, 31, 23, 59, 59) + 0.6 * kOneSecond, 3000),  // 2026-01-01
        run(OleDateFromFields(2026, 1, 3, 12), 0),                                  // Saturday
        run(OleDateFromFields(2026, 1, 4, 6), 10000),                               // Sunday
    };
    const auto weeks = TotalsBy(runs, Period::Week);
    ASSERT_EQ(weeks.size(), 2u);
    EXPECT_EQ(weeks[0].period, "2025-12-28");
    EXPECT_EQ(weeks[0].totals, (Totals{3, 8000, 5400}));
    EXPECT_EQ(weeks[1].period, "2026-01-04");
    const auto months = TotalsBy(runs, Period::Month);
    ASSERT_EQ(months.size(), 2u);
    EXPECT_EQ(months[0].period, "2025-12");
    EXPECT_EQ(months[1].totals.runs, 3);
    EXPECT_EQ(TotalsBy(runs, Period::Year).back().period, "2026");
}

TEST(StoredBests, KeptWithTheirRunFoundAgainForOlderRunsAndTiedToTheFirstRun) {
    test::TempDir dir;
    TrackDatabase db;
    db.open((dir / "velcan.db").string());
    db.createTables();
    auto store = [&](double day) {
        Track t;
        t.stime = day;
        std::vector<TrackPoint> pts;
        for (const TimeAndDistance& p : Steps(100, std::vector<double>(12, 30))) {
            TrackPoint& tp = pts.emplace_back();
            tp.time = p.time - kStart + day;
            tp.dist = p.dist;
        }
        std::vector<Lap> laps;
        db.storeTrack(t, pts, laps);
        return t.objid;
    };
    const int later = store(kStart + 1), first = store(kStart);
    auto bests = db.overallBests();
    ASSERT_EQ(bests.size(), 2u);           // 400 m and 1 km
    EXPECT_EQ(bests[0].run.objid, first);  // equal seconds: the run that started first
    EXPECT_EQ(bests[1].best.seconds, 300);

    // Rows that cannot be true are not records, and their run gets its efforts again.
    RawSql::execute(db, "update TKEFFORT set seconds = -3 where metres = 400;");
    RawSql::execute(db, "update TKEFFORT set metres = 999 where metres = 1000;");
    EXPECT_TRUE(db.overallBests().empty());
    EXPECT_EQ(db.runsWithoutBests().size(), 2u);
    RawSql::execute(db, "delete from TKEFFORT;");  // a database from before the table
    EXPECT_EQ(db.runsWithoutBests().size(), 2u);
    EXPECT_EQ(db.fillMissingBests(), 2);
    EXPECT_EQ(db.overallBests()[0].run.objid, first);
    db.deleteTrack(first);
    EXPECT_EQ(RawSql::queryInt(db, "select count(*) from TKEFFORT;"), kEfforts);
    EXPECT_EQ(db.overallBests()[0].run.objid, later);
}

}  // namespace
}  // namespace dorvath
