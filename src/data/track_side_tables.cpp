// The tables kept beside the specified ones: each run's best efforts (TKEFFORT) and each
// downloaded run's raw watch start (TKRAW); each run's thinned line (TKROUTE) is in
// track_routes.cpp. An older copy of the program ignores them.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/c_format.h"
#include "data/track_database.h"

namespace dorvath {

std::function<void(int, int)> TrackDatabase::progressLine(const char* what) {
    return [what](int done, int total) {
        std::fprintf(stderr, "dorvath: %s of the stored runs: %d/%d\n", what, done, total);
        std::fflush(stderr);
    };
}

namespace {
// Each run's best efforts by distance in metres, beside the tables too; made with the
// first run that has them, so a new database holds the three tables alone. TKBEST, an
// earlier table of them kept by their place in the list of distances, is dropped: its
// runs get their efforts again.
const char* const kCreateBests =
    "create table if not exists TKEFFORT (tkid integer,stime double,metres double,"
    "seconds integer,si integer);";
const char* const kBestsIndex = "create index if not exists TKEFFORT_tkid on TKEFFORT (tkid);";

// The distances with their least possible seconds, as a table the queries join: a row
// of a distance no longer listed, or faster than its record, does not count.
std::string DistancesTable() {
    std::string values;
    for (const EffortDistance& d : kEffortDistances)
        values += CFormat("%s(%f,%d)", values.empty() ? "" : ",", d.metres, d.least);
    return "with D(metres, least) as (values " + values + ") ";
}

// Efforts that can be true: of a listed distance, null (not covered) or no faster than
// its record. `b` is TKEFFORT.
const char* const kTrueEffort =
    "join D on D.metres = b.metres where (b.seconds is null or b.seconds >= D.least)";
// Each downloaded run's raw watch start, made with the first such run.
const char* const kCreateRawStarts =
    "create table if not exists TKRAW (tkid integer,stime double,start integer);";
const char* const kRawStartsIndex = "create index if not exists TKRAW_start on TKRAW (start);";
}  // namespace

void TrackDatabase::ensureTable(const char* create, const char* index) {
    // Not remembered: inside a transaction that is rolled back, the table goes too.
    execute(create);
    execute(index);
}

void TrackDatabase::createSideTables() {
    ensureTable(kCreateRawStarts, kRawStartsIndex);
    ensureTable(kCreateBests, kBestsIndex);
    ensureRouteTable();
}

void TrackDatabase::storeBests(const Track& t, const RunEfforts& efforts) {
    ensureTable(kCreateBests, kBestsIndex);
    execute(SqlFormat("delete from TKEFFORT where tkid = %d;", t.objid));
    for (int e = 0; e < kEfforts; ++e) {
        const Effort& f = efforts[e];
        execute(SqlFormat(
            "insert into TKEFFORT (tkid,stime,metres,seconds,si) values (%d,%f,%f,%s,%d);", t.objid,
            t.stime, kEffortDistances[e].metres, f.covered() ? std::to_string(f.seconds) : "null",
            f.startIndex));
    }
}

bool TrackDatabase::storedFromLog(uint32_t rawStart) {
    if (!tableExists("TKRAW")) return false;
    return queryInt(SqlFormat("select count(*) from TKRAW r join TK t on t.objid = r.tkid and "
                              "t.stime = r.stime where r.start = %u;",
                              rawStart)) > 0;
}

bool TrackDatabase::hasRawStart(const Track& t) {
    if (!tableExists("TKRAW")) return false;
    return queryInt(SqlFormat("select count(*) from TKRAW where tkid = %d and stime = %f;", t.objid,
                              t.stime)) > 0;
}

void TrackDatabase::storeRawStart(const Track& t, uint32_t rawStart) {
    ensureTable(kCreateRawStarts, kRawStartsIndex);
    execute(SqlFormat("delete from TKRAW where tkid = %d;", t.objid));
    execute(SqlFormat("insert into TKRAW (tkid,stime,start) values (%d,%f,%u);", t.objid, t.stime,
                      rawStart));
}

std::vector<Track> TrackDatabase::sameLogCandidates(double start, double dist, int32_t elapsed) {
    constexpr double kReach = 26.0 / 24, kQuarter = 15.0 / (24 * 60);
    std::string sql =
        SqlFormat("select * from TK where stime >= %f and stime <= %f and elapsed = %d",
                  start - kReach - kOneSecond, start + kReach + kOneSecond, elapsed);
    if (tableExists("TKRAW"))
        sql +=
            " and not exists (select 1 from TKRAW r where r.tkid = TK.objid and r.stime = "
            "TK.stime)";
    std::vector<Track> out;
    DbQuery q = query(sql + ";");
    while (!q.atEnd()) {
        Track t;
        readTrack(q, t);
        // Stored dates carry a rounding of at most 0.0864 s.
        const double quarters = std::round((t.stime - start) / kQuarter);
        if (std::fabs(t.stime - start - quarters * kQuarter) < kOneSecond &&
            t.dist == RoundAsSqlText(dist))
            out.push_back(t);
    }
    return out;
}

std::vector<Track> TrackDatabase::runsWithoutBests() {
    if (!tableExists("TKEFFORT")) return allTracks();
    std::vector<Track> out;
    DbQuery q = query(DistancesTable() +
                      CFormat("select * from TK where (select count(distinct b.metres) from "
                              "TKEFFORT b %s and b.tkid = TK.objid and b.stime = TK.stime) < %d "
                              "order by objid;",
                              kTrueEffort, kEfforts));
    while (!q.atEnd()) readTrack(q, out.emplace_back());
    return out;
}

std::vector<TimeAndDistance> TrackDatabase::timesAndDistances(int tkid) {
    std::vector<TimeAndDistance> out;
    readPointColumns("time, dist", tkid, [&out](double time, double dist) {
        out.push_back({time, dist});
    });
    return out;
}

void TrackDatabase::readPointColumns(const char* columns, int tkid,
                                     const std::function<void(double, double)>& take) {
    DbQuery q = query(SqlFormat("select %s from TKPT where tkid=%d;", columns, tkid));
    for (; !q.atEnd(); q.next()) take(q.doubleValue(0), q.doubleValue(1));
}

int TrackDatabase::fillMissingBests(const std::function<void(int done, int total)>& progress) {
    const std::vector<Track> missing = runsWithoutBests();
    if (missing.empty()) return 0;
    ensureTable(kCreateBests, kBestsIndex);
    execute("drop table if exists TKBEST;");
    // Rows of runs that are gone (deleted by a copy that knew nothing of them).
    execute(
        "delete from TKEFFORT where not exists (select 1 from TK where TK.objid = TKEFFORT.tkid "
        "and TK.stime = TKEFFORT.stime);");
    return fillInSteps(
        missing, [this](const Track& t) { storeBests(t, BestEfforts(timesAndDistances(t.objid))); },
        progress);
}

int TrackDatabase::fillInSteps(const std::vector<Track>& runs,
                               const std::function<void(const Track& run)>& fill,
                               const std::function<void(int done, int total)>& progress) {
    const int total = static_cast<int>(runs.size());
    constexpr int kStep = 100;
    for (int from = 0; from < total; from += kStep) {
        inTransaction("begin transaction;", [&] {
            for (int i = from; i < std::min(total, from + kStep); ++i) fill(runs[i]);
        });
        if (progress) progress(std::min(total, from + kStep), total);
    }
    return total;
}

std::vector<TrackDatabase::OverallBest> TrackDatabase::overallBests() {
    std::vector<OverallBest> out;
    if (!tableExists("TKEFFORT")) return out;
    DbQuery q = query(DistancesTable() +
                      CFormat("select b.metres as metres, b.seconds as seconds, b.si as si, t.* "
                              "from TKEFFORT b join TK t on t.objid = b.tkid and t.stime = b.stime "
                              "%s and b.seconds is not null order by b.metres, b.seconds, "
                              "t.stime, t.objid;",
                              kTrueEffort));
    while (!q.atEnd()) {
        OverallBest b;
        const double metres = q.doubleValue("metres");
        b.effort = static_cast<int>(std::find_if(kEffortDistances.begin(), kEffortDistances.end(),
                                                 [&](const EffortDistance& d) {
                                                     return RoundAsSqlText(d.metres) == metres;
                                                 }) -
                                    kEffortDistances.begin());
        b.best = {q.intValue("seconds"), q.intValue("si")};
        const bool first = out.empty() || out.back().effort != b.effort;
        readTrack(q, b.run);
        if (first && b.effort < kEfforts) out.push_back(b);
    }
    return out;
}

}  // namespace dorvath
