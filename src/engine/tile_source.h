#pragma once
// What answers the tile port's /tiles/{z}/{x}/{y}.png. The page host only parses the path
// and waits a while for the answer; where tiles come from is the source's business.
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace dorvath {

struct TileKey {
    int z = 0;
    long x = 0, y = 0;
    bool operator<(const TileKey& o) const { return std::tie(z, x, y) < std::tie(o.z, o.x, o.y); }
};

// "tiles", z, x, "y.png" with decimal numbers, z at most 19, x and y within 0 .. 2^z - 1.
std::optional<TileKey> ParseTilePath(const std::vector<std::string>& segments);

struct TileAnswer {
    int status = 404;  // 200 with an image body, or 404
    std::string body;
    std::string contentType;
};

class TileSource {
  public:
    virtual ~TileSource() = default;
    // Answers, on any thread, once the tile is there or cannot be had.
    virtual void get(const TileKey& k, std::function<void(TileAnswer)> done) = 0;
    // The tile seen before however old, for an answer that cannot wait.
    virtual std::optional<TileAnswer> stale(const TileKey& k) const = 0;
};

}  // namespace dorvath
