#include "data/storable.h"

#include <cmath>
#include <string>

#include "data/c_format.h"

namespace dorvath {
namespace {

// The range of OLE automation dates: 0100-01-01 to 9999-12-31.
constexpr double kFirstDate = -657434.0, kAfterLastDate = 2958466.0;

enum class Kind { Number, Date, Latitude, Longitude };

// Why a value of the given kind cannot be stored, or nullptr.
const char* Unusable(double v, Kind kind) {
    if (!std::isfinite(v)) return "is not a finite number";
    switch (kind) {
        case Kind::Number:
            return nullptr;
        case Kind::Date:
            return v >= kFirstDate && v < kAfterLastDate ? nullptr : "lies on no calendar day";
        case Kind::Latitude:
            return std::fabs(v) <= 90 ? nullptr : "lies off the globe";
        case Kind::Longitude:
            return std::fabs(v) <= 180 ? nullptr : "lies off the globe";
    }
    return nullptr;
}

struct Field {
    const char* name;
    double value;
    Kind kind;
};

// The first unusable field, worded with its record: "of point", 8. "" when all are usable.
template <size_t N>
std::string FirstUnusable(const Field (&fields)[N], const char* of, size_t number = 0) {
    for (const Field& f : fields)
        if (const char* why = Unusable(f.value, f.kind))
            return number > 0 ? CFormat("the %s %s %u (%g) %s", f.name, of, number, f.value, why)
                              : CFormat("the %s %s (%g) %s", f.name, of, f.value, why);
    return {};
}

}  // namespace

Result<> CheckStorable(const Track& t, const std::vector<TrackPoint>& points,
                       const std::vector<Lap>& laps) {
    const Field run[] = {{"start time", t.stime, Kind::Date},
                         {"end time", t.etime, Kind::Date},
                         {"distance", t.dist, Kind::Number},
                         {"pace", t.pace, Kind::Number}};
    if (std::string why = FirstUnusable(run, "of the run"); !why.empty())
        return Result<>::failure(why);
    for (size_t i = 0; i < points.size(); ++i) {
        const TrackPoint& p = points[i];
        const Field point[] = {
            {"time", p.time, Kind::Date},          {"latitude", p.lat, Kind::Latitude},
            {"longitude", p.lng, Kind::Longitude}, {"distance", p.dist, Kind::Number},
            {"speed", p.speed, Kind::Number},      {"pace", p.pace, Kind::Number},
            {"altitude", p.atli, Kind::Number}};
        if (std::string why = FirstUnusable(point, "of point", i + 1); !why.empty())
            return Result<>::failure(why);
    }
    for (size_t i = 0; i < laps.size(); ++i) {
        const Field lap[] = {{"distance", laps[i].dist, Kind::Number},
                             {"pace", laps[i].pace, Kind::Number}};
        if (std::string why = FirstUnusable(lap, "of lap", i + 1); !why.empty())
            return Result<>::failure(why);
    }
    return Result<>::success();
}

}  // namespace dorvath
