// TCX v2 activities (Activity -> Lap -> Track -> Trackpoint, the laps' totals making the
// run's) and courses (Course -> Track -> Trackpoint beside the course's laps, which hold
// totals only: a recorded track written as a course, as some converters do).
#include "data/c_format.h"
#include "formats/tcx_file.h"
#include "formats/xml_read.h"

namespace dorvath {
namespace {

// Sums of a value every lap has; none when a lap lacks it.
template <class T>
std::optional<T> Total(const std::vector<FileLap>& laps, std::optional<T> FileLap::*field) {
    if (laps.empty()) return std::nullopt;
    T sum{};
    for (const FileLap& l : laps) {
        if (!(l.*field)) return std::nullopt;
        sum += *(l.*field);
    }
    return sum;
}

class TcxReader : public XmlRunsHandler {
  private:
    void opened(int depth, std::string_view name, const char** attributes) override {
        if (depth == 0) root = name;
        if (root != "TrainingCenterDatabase") return;
        if (depth == 2 && (name == "Activity" || name == "Course")) {
            run_ = FileRun();
            laps_.clear();
        } else if (depth == 3 && name == "Lap") {
            FileLap& lap = laps_.emplace_back();
            lap.firstPoint = run_.points.size();
            const char* start = Attribute(attributes, "StartTime");
            lap.startUtc = ParseIsoTime(start ? start : "").value_or(0);
        } else if (name == "Trackpoint" && parent() == "Track") {
            point_ = FilePoint();
            time_.reset();
            lat_.reset();
            lng_.reset();
        }
    }

    void closed(int depth, std::string_view name, std::string_view text) override {
        if (root != "TrainingCenterDatabase") return;
        const std::string_view up = parent();
        if (up == "Trackpoint") {
            if (name == "Time") time_ = ParseIsoTime(text);
            if (name == "AltitudeMeters") point_.altitude = ParseFiniteNumber(text);
            if (name == "DistanceMeters") point_.metres = ParseFiniteNumber(text);
        } else if (up == "Position" && parent(2) == "Trackpoint") {
            if (name == "LatitudeDegrees") lat_ = ParseFiniteNumber(text);
            if (name == "LongitudeDegrees") lng_ = ParseFiniteNumber(text);
        } else if (name == "Speed" && up == "TPX" && parent(3) == "Trackpoint") {
            point_.metresPerSecond = ParseFiniteNumber(text);  // the activity extension's
        } else if (name == "Trackpoint" && up == "Track") {
            anyPoint = true;
            if (!time_) return;
            anyTime = true;
            point_.utc = *time_;
            point_.hasPosition = lat_ && lng_;
            point_.lat = lat_.value_or(0);
            point_.lng = lng_.value_or(0);
            run_.points.push_back(point_);
        } else if (depth == 4 && up == "Lap" && !laps_.empty()) {
            FileLap& lap = laps_.back();
            if (name == "TotalTimeSeconds") lap.seconds = ParseFiniteNumber(text);
            if (name == "DistanceMeters") lap.metres = ParseFiniteNumber(text);
            if (name == "Calories")
                if (auto kcal = ParseFiniteNumber(text); kcal && *kcal >= 0 && *kcal < 1e6)
                    lap.kcal = static_cast<int>(*kcal);
        } else if (depth == 3 && name == "Id" && up == "Activity") {
            run_.startUtc = ParseIsoTime(text);
        } else if (depth == 2 && (name == "Activity" || name == "Course")) {
            run_.seconds = Total(laps_, &FileLap::seconds);
            run_.metres = Total(laps_, &FileLap::metres);
            run_.kcal = Total(laps_, &FileLap::kcal);
            // A course's laps hold totals, not its points.
            if (name == "Activity") run_.laps = std::move(laps_);
            if (!run_.points.empty()) runs.push_back(std::move(run_));
        }
    }

    FileRun run_;
    std::vector<FileLap> laps_;
    FilePoint point_;
    std::optional<double> time_, lat_, lng_;
};

}  // namespace

FileRuns ReadTcx(const std::string& bytes) {
    TcxReader r;
    return ReadXmlRuns(bytes, r, "TrainingCenterDatabase", "a TCX file");
}

}  // namespace dorvath
