#pragma once
// Every route on the list page's map: the runs of the calendar's year, or of all time, drawn
// together over the single-run map, until the button is pressed again or a day is opened.
// The lines reach the map page as a file of ours beside log.xml, which it fetches.
#include <filesystem>
#include <string>
#include <vector>

#include "data/route_line.h"
#include "ui/map_bridge.h"

namespace dorvath {

// What the map page reads: [[objid, [lat, lng, dlat, dlng, ...]], ...] in hundred-thousandths
// of a degree (about a metre), each vertex after a run's first as its step from the one
// before: ten years of lines in a few MB.
std::string RoutesWire(const std::vector<RouteRow>& routes);

class CMapRoutes {
  public:
    enum class Span { None, Year, All };
    static constexpr const char* kFileName = "routes.json";

    CMapRoutes(CMapBridge& map, std::filesystem::path file) : map_(map), file_(std::move(file)) {}

    Span shown() const { return shown_; }
    // The routes on the map; false (and none shown) when their file cannot be written.
    bool show(Span span, const std::vector<RouteRow>& routes);
    void hide();

  private:
    CMapBridge& map_;
    std::filesystem::path file_;
    Span shown_ = Span::None;
    int generation_ = 0;  // a fresh address each time, so no cache answers for the file
};

}  // namespace dorvath
