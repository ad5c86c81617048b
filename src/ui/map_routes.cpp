#include "ui/map_routes.h"

#include <charconv>
#include <cmath>

#include "data/atomic_file.h"
#include "data/c_format.h"

namespace dorvath {

namespace {

void AppendInteger(std::string& out, long long v) {
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

}  // namespace

std::string RoutesWire(const std::vector<RouteRow>& routes) {
    std::string out = "[";
    for (const RouteRow& r : routes) {
        if (r.line.empty()) continue;
        if (out.size() > 1) out += ',';
        out += '[';
        AppendInteger(out, r.run.objid);
        out += ",[";
        long long lat = 0, lng = 0;
        for (size_t i = 0; i < r.line.size(); ++i) {
            const long long a = std::llround(r.line[i].lat * 1e5);
            const long long b = std::llround(r.line[i].lng * 1e5);
            if (i > 0) out += ',';
            AppendInteger(out, a - lat);
            out += ',';
            AppendInteger(out, b - lng);
            lat = a;
            lng = b;
        }
        out += "]]";
    }
    return out + "]";
}

bool CMapRoutes::show(Span span, const std::vector<RouteRow>& routes) {
    if (!WriteFileAtomically(file_, RoutesWire(routes))) {
        hide();
        return false;
    }
    shown_ = span;
    map_.showRoutes(CFormat("/%s?n=%d", kFileName, ++generation_));
    return true;
}

void CMapRoutes::hide() {
    if (shown_ == Span::None) return;
    shown_ = Span::None;
    map_.clrRoutes();
}

}  // namespace dorvath
