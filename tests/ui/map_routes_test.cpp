// What the map page reads of every route: each run's line in steps of 1e-5 degrees that add
// up to its vertices, runs without a vertex left out; and the page's click on a line.
#include "ui/map_routes.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace dorvath {
namespace {

TEST(MapRoutes, TheWireAddsUpToEveryVertexAndAClickNamesItsRun) {
    std::vector<RouteRow> rows(3);
    rows[0].run.objid = 7;
    rows[0].line = {{35.681236, 139.767125}, {35.690001, 139.700009}, {-33.5, -70.25}};
    rows[1].run.objid = 8;  // no line: left out
    rows[2].run.objid = 9;
    rows[2].line = {{0.000004, -0.000006}};
    const nlohmann::json wire = nlohmann::json::parse(RoutesWire(rows));
    ASSERT_EQ(wire.size(), 2u);
    for (size_t r = 0; r < wire.size(); ++r) {
        const RouteRow& row = rows[r == 0 ? 0 : 2];
        EXPECT_EQ(wire[r][0], row.run.objid);
        const auto& v = wire[r][1];
        ASSERT_EQ(v.size(), row.line.size() * 2);
        long long lat = 0, lng = 0;
        for (size_t i = 0; i < row.line.size(); ++i) {
            lat += v[2 * i].get<long long>();
            lng += v[2 * i + 1].get<long long>();
            EXPECT_NEAR(lat / 1e5, row.line[i].lat, 0.51e-5);
            EXPECT_NEAR(lng / 1e5, row.line[i].lng, 0.51e-5);
        }
    }
    int clicked = 0;
    CMapExternal external({.routeClick = [&](int objid) { clicked = objid; }});
    EXPECT_EQ(external.call({"", "onrouteclick", {"7"}}), CMapExternal::kOk);
    EXPECT_EQ(clicked, 7);
}

}  // namespace
}  // namespace dorvath
