// Each run's thinned line (TKROUTE), beside the three tables of runs: the map of every route
// then reads a few dozen vertices per run instead of all its points. An older copy of the
// program ignores the table.
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "data/byte_order.h"
#include "data/c_format.h"
#include "data/track_database.h"

namespace dorvath {
namespace {

// Made with the first run stored, so a new database holds the three tables alone until then.
const char* const kCreateRoutes =
    "create table if not exists TKROUTE (tkid integer,stime double,n integer,line blob);";
const char* const kRoutesIndex = "create index if not exists TKROUTE_tkid on TKROUTE (tkid);";
// A line that can be read: n vertices of 8 bytes each. `r` is TKROUTE.
const char* const kWholeLine = "typeof(r.line) = 'blob' and length(r.line) = 8 * r.n";

struct Finalize {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

Statement Prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        throw CppSQLite3Exception(rc, sqlite3_errmsg(db));
    }
    return Statement(st);
}

}  // namespace

std::vector<RouteVertex> TrackDatabase::storedPositions(int tkid) {
    std::vector<RouteVertex> out;
    readPointColumns("lat, lng", tkid, [&out](double lat, double lng) {
        out.push_back({lat, lng});
    });
    return out;
}

void TrackDatabase::ensureRouteTable() { ensureTable(kCreateRoutes, kRoutesIndex); }

void TrackDatabase::storeRoute(const Track& t, const std::vector<RouteVertex>& line) {
    ensureRouteTable();
    execute(SqlFormat("delete from TKROUTE where tkid = %d;", t.objid));
    std::vector<uint8_t> bytes;
    bytes.reserve(line.size() * 8);
    for (const RouteVertex& v : line) {
        // Off the globe no map shows it (nor does a float hold every double).
        if (!(std::fabs(v.lat) <= 90 && std::fabs(v.lng) <= 180)) continue;
        bytes.resize(bytes.size() + 8);
        PutF32(bytes.data() + bytes.size() - 8, static_cast<float>(v.lat));
        PutF32(bytes.data() + bytes.size() - 4, static_cast<float>(v.lng));
    }
    Statement st = Prepare(db_, "insert into TKROUTE (tkid,stime,n,line) values (?,?,?,?);");
    sqlite3_bind_int(st.get(), 1, t.objid);
    // As TK holds it, so that the row counts for the run.
    sqlite3_bind_double(st.get(), 2, RoundAsSqlText(t.stime));
    sqlite3_bind_int(st.get(), 3, static_cast<int>(bytes.size() / 8));
    // An empty line is an empty blob, not null: the run has its row.
    if (bytes.empty())
        sqlite3_bind_zeroblob(st.get(), 4, 0);
    else
        sqlite3_bind_blob(st.get(), 4, bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT);
    stepInsert(st.get());
}

std::vector<Track> TrackDatabase::runsWithoutRoutes() {
    if (!tableExists("TKROUTE")) return allTracks();
    std::vector<Track> out;
    DbQuery q = query(CFormat(
        "select * from TK where not exists (select 1 from TKROUTE r where r.tkid = TK.objid and "
        "r.stime = TK.stime and %s) order by objid;",
        kWholeLine));
    while (!q.atEnd()) readTrack(q, out.emplace_back());
    return out;
}

int TrackDatabase::fillMissingRoutes(const std::function<void(int done, int total)>& progress) {
    const std::vector<Track> missing = runsWithoutRoutes();
    if (missing.empty()) return 0;
    ensureRouteTable();
    execute(
        "delete from TKROUTE where not exists (select 1 from TK where TK.objid = TKROUTE.tkid "
        "and TK.stime = TKROUTE.stime);");
    return fillInSteps(
        missing, [this](const Track& t) { storeRoute(t, SimplifyRoute(storedPositions(t.objid))); },
        progress);
}

std::vector<RouteRow> TrackDatabase::routesBetween(double fromDate, double toDate) {
    std::vector<RouteRow> out;
    if (!tableExists("TKROUTE")) return out;
    // The columns readTrack reads, by place: the lines of ten years come through one statement.
    Statement st = Prepare(
        db_, CFormat("select t.objid, t.stime, t.etime, t.numofpt, t.elapsed, t.dist, t.pace, "
                     "t.kcal, r.n, r.line from TK t join TKROUTE r on r.tkid = t.objid and "
                     "r.stime = t.stime where t.stime >= ?1 and t.stime < ?2 and r.n > 0 and %s "
                     "order by t.stime, t.objid;",
                     kWholeLine));
    sqlite3_bind_double(st.get(), 1, fromDate);
    sqlite3_bind_double(st.get(), 2, toDate);
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        sqlite3_stmt* s = st.get();
        const int objid = sqlite3_column_int(s, 0);
        // A run with two rows (never written so, but a file can say anything) shows once.
        if (!out.empty() && out.back().run.objid == objid) continue;
        const long long n = sqlite3_column_int64(s, 8);
        const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(s, 9));
        if (!bytes || sqlite3_column_bytes(s, 9) != 8 * n) continue;
        RouteRow row;
        row.run = {.objid = objid,
                   .stime = sqlite3_column_double(s, 1),
                   .etime = sqlite3_column_double(s, 2),
                   .numofpt = sqlite3_column_int(s, 3),
                   .elapsed = sqlite3_column_int(s, 4),
                   .dist = sqlite3_column_double(s, 5),
                   .pace = sqlite3_column_double(s, 6),
                   .kcal = sqlite3_column_int(s, 7)};
        row.line.reserve(static_cast<size_t>(n));
        for (long long i = 0; i < n; ++i) {
            const RouteVertex v{GetF32(bytes + 8 * i), GetF32(bytes + 8 * i + 4)};
            // Only what storeRoute writes: a damaged file may hold anything.
            if (std::fabs(v.lat) <= 90 && std::fabs(v.lng) <= 180) row.line.push_back(v);
        }
        if (!row.line.empty()) out.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) throw CppSQLite3Exception(rc, sqlite3_errmsg(db_));
    return out;
}

}  // namespace dorvath
