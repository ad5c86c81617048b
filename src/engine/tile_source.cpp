#include "engine/tile_source.h"

namespace dorvath {
namespace {

bool ParseNumber(const std::string& s, long max, long& out) {
    // One spelling per tile: "007" would be another name of "7" in the cache.
    if (s.empty() || s.size() > 7 || (s.size() > 1 && s[0] == '0')) return false;
    long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v > max) return false;
    out = v;
    return true;
}

}  // namespace

std::optional<TileKey> ParseTilePath(const std::vector<std::string>& segments) {
    if (segments.size() != 4 || segments[0] != "tiles") return std::nullopt;
    const std::string& last = segments[3];
    if (last.size() < 5 || last.compare(last.size() - 4, 4, ".png") != 0) return std::nullopt;
    long z = 0, x = 0, y = 0;
    if (!ParseNumber(segments[1], 19, z)) return std::nullopt;
    const long limit = (1L << z) - 1;
    if (!ParseNumber(segments[2], limit, x) ||
        !ParseNumber(last.substr(0, last.size() - 4), limit, y))
        return std::nullopt;
    return TileKey{static_cast<int>(z), x, y};
}

}  // namespace dorvath
