#include "formats/point_source.h"

namespace dorvath {

Result<std::vector<TrackPoint>> ReadRunPoints(const Track& track, TrackDatabase& db) {
    try {
        return Result<std::vector<TrackPoint>>::success(db.trackPoints(track.objid));
    } catch (const CppSQLite3Exception& e) {
        return Failure{std::string("cannot read the run's points: ") + e.what()};
    }
}

Result<RunPointsAndLaps> ReadRunPointsAndLaps(const Track& track, TrackDatabase& db) {
    auto points = ReadRunPoints(track, db);
    DORVATH_TRY(points);
    try {
        return Result<RunPointsAndLaps>::success({std::move(*points), db.trackLaps(track.objid)});
    } catch (const CppSQLite3Exception& e) {
        return Failure{std::string("cannot read the run's laps: ") + e.what()};
    }
}

}  // namespace dorvath
