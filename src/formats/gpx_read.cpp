// GPX 1.0 and 1.1 tracks: each trk is a run of its segments' timed points.
#include "data/c_format.h"
#include "formats/gpx_file.h"
#include "formats/xml_read.h"

namespace dorvath {
namespace {

std::string_view AttributeText(const char** attributes, std::string_view name) {
    const char* value = Attribute(attributes, name);
    return value ? value : "";
}

class GpxReader : public XmlRunsHandler {
  private:
    void opened(int depth, std::string_view name, const char** attributes) override {
        if (depth == 0) root = name;
        if (root != "gpx") return;
        if (name == "trk" && depth == 1) {
            run_ = FileRun();
        } else if (name == "trkpt" && parent() == "trkseg") {
            point_ = FilePoint();
            time_.reset();
            const auto lat = ParseFiniteNumber(AttributeText(attributes, "lat"));
            const auto lng = ParseFiniteNumber(AttributeText(attributes, "lon"));
            point_.hasPosition = lat && lng;
            point_.lat = lat.value_or(0);
            point_.lng = lng.value_or(0);
        }
    }
    void closed(int depth, std::string_view name, std::string_view text) override {
        if (root != "gpx") return;
        if (parent() == "trkpt") {
            if (name == "time") time_ = ParseIsoTime(text);
            if (name == "ele") point_.altitude = ParseFiniteNumber(text);
            if (name == "speed") point_.metresPerSecond = ParseFiniteNumber(text);  // GPX 1.0
        } else if (name == "trkpt" && parent() == "trkseg") {
            anyPoint = true;
            if (!time_) return;
            anyTime = true;
            point_.utc = *time_;
            run_.points.push_back(point_);
        } else if (name == "trk" && depth == 1 && !run_.points.empty()) {
            runs.push_back(std::move(run_));
        }
    }

    FileRun run_;
    FilePoint point_;
    std::optional<double> time_;
};

}  // namespace

FileRuns ReadGpx(const std::string& bytes) {
    GpxReader r;
    return ReadXmlRuns(bytes, r, "gpx", "a GPX file");
}

}  // namespace dorvath
