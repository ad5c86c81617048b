#pragma once
// One run as a GPX 1.1 file: one track, one segment, each point's position and its time in
// UTC (the stored wall-clock time less the watch zone's offset).
#include <string>
#include <vector>

#include "data/track.h"
#include "data/track_database.h"
#include "export/export_request.h"

class TiXmlDocument;

namespace dorvath {

// The document of the given points, in their order.
void BuildGpx(const std::vector<TrackPoint>& points, int utcOffsetMinutes, TiXmlDocument& doc);
std::string GpxText(const std::vector<TrackPoint>& points, int utcOffsetMinutes);

// Reads the run's points from the database and writes the file.
ExportResult ExportGpx(const ExportRequest& request, TrackDatabase& db, int utcOffsetMinutes);

}  // namespace dorvath
