#include "data/route_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <numbers>
#include <string>
#include <utility>

#include "data/c_format.h"

namespace dorvath {
namespace {

constexpr double kEarthRadius = 6371008.8;  // mean radius, metres
constexpr double kRadians = std::numbers::pi / 180;

bool OnGlobe(const RouteVertex& v) {
    return std::isfinite(v.lat) && std::isfinite(v.lng) && std::fabs(v.lat) <= 90 &&
           std::fabs(v.lng) <= 180;
}

std::vector<RouteVertex> OnGlobeOnly(const std::vector<RouteVertex>& points) {
    std::vector<RouteVertex> out;
    out.reserve(points.size());
    std::copy_if(points.begin(), points.end(), std::back_inserter(out), OnGlobe);
    return out;
}

struct Flat {
    double x = 0, y = 0;  // metres east and north of the first position
};

double SquaredToSegment(Flat p, Flat a, Flat b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // A loop that ends where it began: the segment is a point.
    const double t =
        length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0;
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return ex * ex + ey * ey;
}

void AppendNumber(std::string& out, double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    out.append(buf, r.ptr);
}

void AppendPosition(std::string& out, const RouteVertex& v) {
    out += '[';
    AppendNumber(out, v.lng);
    out += ',';
    AppendNumber(out, v.lat);
    out += ']';
}

}  // namespace

std::vector<RouteVertex> SimplifyRoute(const std::vector<RouteVertex>& points,
                                       double toleranceMetres) {
    std::vector<RouteVertex> in = OnGlobeOnly(points);
    const size_t n = in.size();
    if (n < 3) return in;
    double latSum = 0;
    for (const RouteVertex& p : in) latSum += p.lat;
    const double north = kEarthRadius * kRadians;
    const double east = north * std::cos(latSum / static_cast<double>(n) * kRadians);
    std::vector<Flat> flat(n);
    for (size_t i = 0; i < n; ++i) {
        // Relative to the first position, so that a run across the 180th meridian stays whole.
        double dLng = in[i].lng - in[0].lng;
        if (dLng > 180) dLng -= 360;
        if (dLng < -180) dLng += 360;
        flat[i] = {dLng * east, (in[i].lat - in[0].lat) * north};
    }
    const double tolerance2 = toleranceMetres > 0 ? toleranceMetres * toleranceMetres : 0;
    std::vector<char> keep(n, 0);
    keep[0] = keep[n - 1] = 1;
    // Spans still to look at, on the heap: a run of 100,000 points nests as deep.
    std::vector<std::pair<size_t, size_t>> spans{{0, n - 1}};
    while (!spans.empty()) {
        const auto [a, b] = spans.back();
        spans.pop_back();
        double worst = 0;
        size_t at = a;
        for (size_t i = a + 1; i < b; ++i) {
            const double d = SquaredToSegment(flat[i], flat[a], flat[b]);
            if (d > worst) {
                worst = d;
                at = i;
            }
        }
        if (worst <= tolerance2) continue;
        keep[at] = 1;
        spans.push_back({a, at});
        spans.push_back({at, b});
    }
    std::vector<RouteVertex> out;
    for (size_t i = 0; i < n; ++i)
        if (keep[i]) out.push_back(in[i]);
    return out;
}

std::string RoutesGeoJson(const std::vector<RouteRow>& routes) {
    std::string out = R"({"type":"FeatureCollection","features":[)";
    bool first = true;
    for (const RouteRow& route : routes) {
        const std::vector<RouteVertex> line = OnGlobeOnly(route.line);
        if (line.empty()) continue;
        out += first ? "\n" : ",\n";
        first = false;
        out += R"({"type":"Feature","geometry":{"type":)";
        if (line.size() == 1) {
            out += R"("Point","coordinates":)";
            AppendPosition(out, line[0]);
        } else {
            out += R"("LineString","coordinates":[)";
            for (size_t i = 0; i < line.size(); ++i) {
                if (i) out += ',';
                AppendPosition(out, line[i]);
            }
            out += ']';
        }
        out += CFormat(R"(},"properties":{"objid":%d,"start":"%s"}})", route.run.objid,
                       FormatDateTime(route.run.stime));
    }
    out += "\n]}\n";
    return out;
}

}  // namespace dorvath
