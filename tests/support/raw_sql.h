#pragma once
// Statements of a test's or benchmark's own on a database: breaking a table, counting rows,
// holding a lock. The program itself speaks SQL only inside TrackDatabase.
#include <string>

#include "data/track_database.h"

namespace dorvath {

class RawSql {
  public:
    static int execute(TrackDatabase& db, const std::string& sql) { return db.execute(sql); }
    static DbQuery query(TrackDatabase& db, const std::string& sql) { return db.query(sql); }
    static int queryInt(TrackDatabase& db, const std::string& sql) { return db.queryInt(sql); }
};

}  // namespace dorvath
