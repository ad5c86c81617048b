#pragma once
// GPX. Written: one run as a GPX 1.1 file: one track, one segment, each point's position
// and its time in UTC (the stored wall-clock time less the watch zone's offset). Read: the
// tracks of GPX 1.0 and 1.1 files, each a run.
#include <string>
#include <vector>

#include "data/track.h"
#include "data/track_database.h"
#include "formats/export_request.h"
#include "formats/file_run.h"

class TiXmlDocument;

namespace dorvath {

// The document of the given points, in their order.
void BuildGpx(const std::vector<TrackPoint>& points, int utcOffsetMinutes, TiXmlDocument& doc);
std::string GpxText(const std::vector<TrackPoint>& points, int utcOffsetMinutes);

// Reads the run's points from the database and writes the file.
ExportResult ExportGpx(const ExportRequest& request, TrackDatabase& db, int utcOffsetMinutes);

// Every trk with its timed trkpt (position, ele, and a GPX 1.0 speed); points without a
// time are left out, a file none of whose points has one is refused.
FileRuns ReadGpx(const std::string& bytes);

}  // namespace dorvath
