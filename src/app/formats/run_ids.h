#pragma once
// Run ids and days given on the command line.
#include <string>

#include "data/result.h"
#include "data/track.h"
#include "data/track_database.h"

namespace dorvath {

// The stored run a command-line id names; fails naming the text when it is not an id or
// no run has it (the commands then say so and exit 2).
Result<Track> FindRun(TrackDatabase& db, const std::string& text);

// A date "YYYY-MM-DD" of the command line as the day at 00:00; fails naming the text when
// it is none.
Result<double> ParseDay(const std::string& text);

}  // namespace dorvath
