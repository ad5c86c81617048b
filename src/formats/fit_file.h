#pragma once
// FIT activity files: the runs of one read (any device's, chained files included), and one
// run of ours written as a running activity with its records, laps and session in UTC.
#include <string>
#include <vector>

#include "data/track.h"
#include "data/track_database.h"
#include "formats/export_request.h"
#include "formats/file_run.h"

namespace dorvath {

// True when the bytes start like a FIT file: header size 12 or 14, ".FIT" at offset 8.
bool LooksLikeFit(const std::string& head);

// Every run (session) of a FIT activity file; a file without sessions is one run of all its
// records and laps. Fails with a reason for anything but a whole, well-formed file.
FileRuns ReadFit(const std::string& bytes);

// One run as a FIT activity file: a record per point, a message per lap span, one session.
std::string FitBytes(const Track& run, const std::vector<TrackPoint>& points,
                     const std::vector<Lap>& laps, int utcOffsetMinutes);

// Reads the run's points and laps and writes the file whole or not at all.
ExportResult ExportFit(const ExportRequest& request, TrackDatabase& db, int utcOffsetMinutes);

}  // namespace dorvath
