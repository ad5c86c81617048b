#include "app/formats/run_ids.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "data/c_format.h"
#include "data/track_database.h"

namespace dorvath {

Result<Track> FindRun(TrackDatabase& db, const std::string& text) {
    char* end = nullptr;
    errno = 0;
    long id = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || errno || id < 1 || id > 0x7fffffff)
        return Failure{"'" + text + "' is not a run id"};
    Track run;
    if (!db.findTrack(static_cast<int>(id), run))
        return Failure{CFormat("no run has the id '%ld'", id)};
    return Result<Track>::success(run);
}

Result<double> ParseDay(const std::string& s) {
    const Failure none{"'" + s + "' is not a date (YYYY-MM-DD)"};
    int y, m, d;
    char tail;
    if (std::sscanf(s.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return none;
    if (m < 1 || m > 12 || d < 1 || d > 31 || y < 1900 || y > 9999) return none;
    const double day = OleDateFromFields(y, m, d);
    if (OleDateToFields(day).day != d) return none;  // 2026-02-30 is not a day
    return Result<double>::success(day);
}

}  // namespace dorvath
