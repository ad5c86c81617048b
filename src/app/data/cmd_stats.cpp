// The overview for scripts, TAB-separated; paces per km, or per mile with setting.dat's
// imperial units:
//   `dorvath stats --by week|month|year`  PERIOD RUNS KM H:MM:SS M:SS/UNIT, oldest first
//   `dorvath bests`                       NAME H:MM:SS OBJID YYYY-MM-DD HH:MM:SS
//   `dorvath splits OBJID [--unit km|mi]` K H:MM:SS M:SS/UNIT METRES
#include <cstdio>

#include "app/commands.h"
#include "app/formats/run_ids.h"
#include "data/app_state.h"
#include "data/c_format.h"
#include "data/run_stats.h"
#include "data/track_database.h"
#include "ui/value_format.h"

namespace dorvath {
namespace {

void Print(const std::string& out) { std::fwrite(out.data(), 1, out.size(), stdout); }

}  // namespace

void FillMissingBests(TrackDatabase& db) {
    db.fillMissingBests(TrackDatabase::progressLine("best efforts"));
}

int StatsCommand(Program& program, const std::vector<std::string>& args) {
    if (args.size() != 2 || args[0] != "--by") {
        std::fprintf(stderr, "usage: dorvath stats --by week|month|year\n");
        return 2;
    }
    const std::string& by = args[1];
    if (by != "week" && by != "month" && by != "year") {
        std::fprintf(stderr, "dorvath stats: unknown --by '%s' (week, month or year)\n",
                     by.c_str());
        return 2;
    }
    StartLogic(program);
    const Period period = by == "week"    ? Period::Week
                          : by == "month" ? Period::Month
                                          : Period::Year;
    const PaceUnit unit = PaceUnitOf(program.state.settings.unitSystem());
    std::string out;
    for (const PeriodTotals& p : TotalsBy(program.db.allTracks(), period)) {
        const Totals& t = p.totals;
        out += CFormat("%s\t%d\t%.2f\t%s\t%s\n", p.period, t.runs, t.metres / 1000,
                       FormatDuration(t.seconds),
                       FormatStretchPace(t.seconds, t.metres, unit, PaceStyle::Terminal));
    }
    Print(out);
    return 0;
}

int BestsCommand(Program& program, const std::vector<std::string>& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "usage: dorvath bests\n");
        return 2;
    }
    StartLogic(program);
    FillMissingBests(program.db);
    std::string out;
    for (const TrackDatabase::OverallBest& b : program.db.overallBests())
        out += CFormat("%s\t%s\t%d\t%s\n", kEffortDistances[b.effort].name,
                       FormatDuration(b.best.seconds), b.run.objid, FormatDateTime(b.run.stime));
    Print(out);
    return 0;
}

int SplitsCommand(Program& program, const std::vector<std::string>& args) {
    constexpr const char* kUsage = "usage: dorvath splits OBJID [--unit km|mi]\n";
    std::optional<std::string> unitName;
    std::vector<std::string> ids;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--unit" && i + 1 < args.size())
            unitName = args[++i];
        else if (args[i].rfind("--", 0) == 0)
            return std::fputs(kUsage, stderr), 2;
        else
            ids.push_back(args[i]);
    }
    if (ids.size() != 1) return std::fputs(kUsage, stderr), 2;
    if (unitName && *unitName != "km" && *unitName != "mi") {
        std::fprintf(stderr, "dorvath splits: unknown --unit '%s' (km or mi)\n", unitName->c_str());
        return 2;
    }
    StartLogic(program);
    const PaceUnit unit = !unitName           ? PaceUnitOf(program.state.settings.unitSystem())
                          : *unitName == "mi" ? kPerMile
                                              : kPerKilometre;
    const Result<Track> run = FindRun(program.db, ids[0]);
    if (!run) {
        std::fprintf(stderr, "dorvath splits: %s\n", run.reason.c_str());
        return 2;
    }
    std::string out;
    for (const Split& s : Splits(program.db.timesAndDistances(run->objid), unit.metres))
        out += CFormat("%d\t%s\t%s\t%.0f\n", s.number, FormatDuration(s.seconds),
                       FormatStretchPace(s.seconds, s.metres, unit, PaceStyle::Terminal), s.metres);
    Print(out);
    return 0;
}

}  // namespace dorvath
