#include "track_file_input.h"

#include "data/track_database.h"
#include "formats/track_file.h"
#include "support/raw_sql.h"

namespace dorvath {

std::string CheckTrackFileInput(const uint8_t* data, size_t size) {
    TrackDatabase db;
    db.open(":memory:");
    db.createTables();
    MemoryTrackSource source(data, size);
    ImportResult r = ImportTrackData(source, db);

    // Every stored run has exactly the points its row announces, and no more runs were
    // stored than the result says.
    const int runs = RawSql::queryInt(db, "select count(*) from TK;");
    const int points = RawSql::queryInt(db, "select count(*) from TKPT;");
    const int announced = RawSql::queryInt(db, "select coalesce(sum(numofpt), 0) from TK;");
    if (runs != r->imported) return "stored runs differ from the count imported";
    if (points != announced) return "stored points differ from the runs' numofpt";
    if (r.ok != (r.reason.empty())) return "a result whose reason disagrees with it";
    if (r->refused > 0 && r.ok) return "refused runs reported as success";
    return "";
}

}  // namespace dorvath
