#include "ui/map_routes.h"

#include <cmath>

#include "data/atomic_file.h"
#include "data/c_format.h"

namespace dorvath {

std::string RoutesWire(const std::vector<RouteRow>& routes) {
    std::string out = "[";
    for (const RouteRow& r : routes) {
        if (r.line.empty()) continue;
        if (out.size() > 1) out += ',';
        out += CFormat("[%d,[", r.run.objid);
        long long lat = 0, lng = 0;
        for (size_t i = 0; i < r.line.size(); ++i) {
            const long long a = std::llround(r.line[i].lat * 1e5),
                            b = std::llround(r.line[i].lng * 1e5);
            if (i > 0) out += ',';
            out += CFormat("%d,%d", a - lat, b - lng);
            lat = a;
            lng = b;
        }
        out += "]]";
    }
    return out + "]";
}

bool CMapRoutes::show(Span span, const std::vector<RouteRow>& routes) {
    if (!WriteFileAtomically(file_, RoutesWire(routes)).empty()) {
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
