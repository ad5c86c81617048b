#pragma once
// Training Center Database (TCX v2). Written: one run as one running activity with a lap
// per stored lap (or one lap of the whole run) holding its points, with UTC times,
// positions, altitudes and distances from the run's first point. Read: each activity a run,
// with its laps' totals and its track points.
#include <optional>
#include <string>
#include <vector>

#include "data/device_settings.h"
#include "data/track.h"
#include "data/track_database.h"
#include "formats/export_request.h"
#include "formats/file_run.h"
#include "formats/xml_file.h"

class TiXmlDocument;

namespace dorvath {

inline constexpr const char* kTcxNamespace =
    "http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2";

void BuildTcx(const Track& run, const std::vector<TrackPoint>& points, const std::vector<Lap>& laps,
              int utcOffsetMinutes, TiXmlDocument& doc);
std::string TcxText(const Track& run, const std::vector<TrackPoint>& points,
                    const std::vector<Lap>& laps, int utcOffsetMinutes);

// Reads the run's points and laps and writes the file whole or not at all.
ExportResult ExportTcx(const ExportRequest& request, TrackDatabase& db, int utcOffsetMinutes);

FileRuns ReadTcx(const std::string& bytes);

}  // namespace dorvath
