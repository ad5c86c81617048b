#include "formats/point_source.h"

namespace dorvath {

ExportResult ReadRunPoints(const Track& track, TrackDatabase& db, std::vector<TrackPoint>& out) {
    try {
        out = db.trackPoints(track.objid);
    } catch (const CppSQLite3Exception& e) {
        out.clear();
        return ExportResult::failure(std::string("cannot read the run's points: ") + e.what());
    }
    return ExportResult::success();
}

ExportResult ReadRunPointsAndLaps(const Track& track, TrackDatabase& db,
                                  std::vector<TrackPoint>& points, std::vector<Lap>& laps) {
    if (ExportResult r = ReadRunPoints(track, db, points); !r) return r;
    try {
        laps = db.trackLaps(track.objid);
    } catch (const CppSQLite3Exception& e) {
        return ExportResult::failure(std::string("cannot read the run's laps: ") + e.what());
    }
    return ExportResult::success();
}

}  // namespace dorvath
