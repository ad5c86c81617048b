#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "data/c_format.h"
#include "formats/lap_spans.h"
#include "formats/point_source.h"
#include "formats/tcx_file.h"
#include "formats/xml_file.h"

namespace dorvath {
namespace {

// One Lap element: its summary, then its points (first .. end, exclusive).
void AddLap(TiXmlElement* activity, const std::vector<TrackPoint>& points, size_t first, size_t end,
            double startTime, int seconds, double metres, int kcal, int offset) {
    auto* lap = AddElement(activity, "Lap");
    lap->SetAttribute("StartTime", UtcTime(first < end ? points[first].time : startTime, offset));
    AddElement(lap, "TotalTimeSeconds", CFormat("%d", std::max(0, seconds)));
    AddElement(lap, "DistanceMeters", CFormat("%.1f", std::max(0.0, metres)));
    AddElement(lap, "Calories", CFormat("%d", std::clamp(kcal, 0, 65535)));  // an unsigned short
    AddElement(lap, "Intensity", "Active");
    AddElement(lap, "TriggerMethod", "Manual");
    if (first >= end) return;
    auto* track = AddElement(lap, "Track");
    const double origin = points.front().dist;
    for (size_t i = first; i < end; ++i) {
        const TrackPoint& p = points[i];
        auto* tp = AddElement(track, "Trackpoint");
        AddElement(tp, "Time", UtcTime(p.time, offset));
        auto* pos = AddElement(tp, "Position");
        AddElement(pos, "LatitudeDegrees", CFormat("%.6f", p.lat));
        AddElement(pos, "LongitudeDegrees", CFormat("%.6f", p.lng));
        AddElement(tp, "AltitudeMeters", CFormat("%.1f", p.atli));
        AddElement(tp, "DistanceMeters", CFormat("%.1f", p.dist - origin));
    }
}

}  // namespace

void BuildTcx(const Track& run, const std::vector<TrackPoint>& points, const std::vector<Lap>& laps,
              int offset, TiXmlDocument& doc) {
    AddXmlDeclaration(doc);
    TiXmlElement* root = AddElement(&doc, "TrainingCenterDatabase");
    root->SetAttribute("xmlns", kTcxNamespace);
    auto* activity = AddElement(AddElement(root, "Activities"), "Activity");
    activity->SetAttribute("Sport", "Running");
    AddElement(activity, "Id", UtcTime(run.stime, offset));
    for (const LapSpan& l : LapSpans(run, points, laps))
        AddLap(activity, points, l.first, l.end, l.startTime, l.seconds, l.metres, l.kcal, offset);
}

std::string TcxText(const Track& run, const std::vector<TrackPoint>& points,
                    const std::vector<Lap>& laps, int utcOffsetMinutes) {
    TiXmlDocument doc;
    BuildTcx(run, points, laps, utcOffsetMinutes, doc);
    return PrintXml(doc);
}

ExportResult ExportTcx(const ExportRequest& request, TrackDatabase& db, int utcOffsetMinutes) {
    const auto run = ReadRunPointsAndLaps(request.track, db);
    DORVATH_TRY(run);
    TiXmlDocument doc;
    BuildTcx(request.track, run->points, run->laps, utcOffsetMinutes, doc);
    return SaveXml(doc, request.path);
}

}  // namespace dorvath
