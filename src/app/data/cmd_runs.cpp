// `dorvath runs [--day YYYY-MM-DD]`: the stored runs, one TAB-separated line each.
#include <cstdio>

#include "app/commands.h"
#include "app/formats/run_ids.h"
#include "data/c_format.h"
#include "data/track_database.h"

namespace dorvath {

int ListRuns(Program& program, const std::vector<std::string>& args) {
    std::optional<double> day;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--day" && i + 1 < args.size()) {
            const Result<double> d = ParseDay(args[++i]);
            if (!d) {
                std::fprintf(stderr, "dorvath runs: %s\n", d.reason.c_str());
                return 2;
            }
            day = *d;
        } else {
            std::fprintf(stderr, "usage: dorvath runs [--day YYYY-MM-DD]\n");
            return 2;
        }
    }
    StartLogic(program);
    TrackDatabase& db = program.db;
    const std::vector<Track> runs = day ? db.tracksOfDay(*day) : db.tracksInOrder();
    std::string out;
    for (const Track& t : runs)
        out += CFormat("%d\t%s\t%s\t%d\t%.1f\t%d\t%.2f\t%d\n", t.objid, FormatDateTime(t.stime),
                       FormatDateTime(t.etime), t.numofpt, t.dist, t.elapsed, t.pace, t.kcal);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

}  // namespace dorvath
