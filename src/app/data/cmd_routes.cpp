// `dorvath routes [--year YYYY] [--from YYYY-MM-DD --to YYYY-MM-DD] FILE`: the lines of the
// stored runs (all of them, of a year, or of those days) as one GeoJSON file, every route on
// one map; written whole or not at all.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "app/commands.h"
#include "app/formats/run_ids.h"
#include "data/atomic_file.h"
#include "data/c_format.h"
#include "data/result.h"
#include "data/route_line.h"
#include "data/track_database.h"

namespace dorvath {
namespace {

constexpr const char* kUsage =
    "usage: dorvath routes [--year YYYY] [--from YYYY-MM-DD --to YYYY-MM-DD] FILE\n";

struct RoutesArgs {
    std::string file;
    // The runs' stimes asked for, [from, to).
    double from = -std::numeric_limits<double>::infinity();
    double to = std::numeric_limits<double>::infinity();
};

bool ParseYear(const std::string& text, int& year) {
    if (text.size() != 4 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    year = std::stoi(text);
    return year >= 1900;
}

// A run belongs to the day of its stime rounded to the second (RunDay): a day's runs start
// from half a second before its midnight.
double DayBound(double day) { return day - 0.5 * kOneSecond; }

// The arguments, or why not: a reason naming the bad value, or "" for the usage.
Result<RoutesArgs> Parse(const std::vector<std::string>& args) {
    using R = Result<RoutesArgs>;
    RoutesArgs a;
    std::optional<int> year;
    std::optional<double> from, to;
    std::string fromText, toText;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& w = args[i];
        const bool hasValue = i + 1 < args.size();
        if (w == "--year" && hasValue) {
            int y = 0;
            if (!ParseYear(args[++i], y))
                return R::failure(CFormat("--year '%s' is not a year (YYYY)", args[i]));
            year = y;
        } else if ((w == "--from" || w == "--to") && hasValue) {
            const std::string& text = args[++i];
            const Result<double> day = ParseDay(text);
            if (!day) return R::failure(w + " " + day.reason);
            (w == "--from" ? from : to) = *day;
            (w == "--from" ? fromText : toText) = text;
        } else if (w.rfind("--", 0) == 0) {
            return R::failure("");
        } else {
            files.push_back(w);
        }
    }
    if (from && to && *from > *to)
        return R::failure(CFormat("--from '%s' lies after --to '%s'", fromText, toText));
    if (from.has_value() != to.has_value() || (year && from) || files.size() != 1)
        return R::failure("");
    a.file = files[0];
    if (year) {
        a.from = DayBound(OleDateFromFields(*year, 1, 1));
        a.to = DayBound(OleDateFromFields(*year + 1, 1, 1));
    } else if (from) {
        a.from = DayBound(*from);
        a.to = DayBound(*to + 1);
    }
    return R::success(a);
}

}  // namespace

int RoutesCommand(Program& program, const std::vector<std::string>& args) {
    const Result<RoutesArgs> a = Parse(args);
    if (!a) {
        if (a.reason.empty())
            std::fputs(kUsage, stderr);
        else
            std::fprintf(stderr, "dorvath routes: %s\n", a.reason.c_str());
        return 2;
    }
    StartLogic(program);
    // Runs stored by a copy from before the lines get theirs; nothing is said otherwise.
    program.db.fillMissingRoutes(TrackDatabase::progressLine("routes"));
    const std::vector<RouteRow> routes = program.db.routesBetween(a->from, a->to);
    const long runs = std::count_if(routes.begin(), routes.end(),
                                    [](const RouteRow& r) { return !r.line.empty(); });
    if (const Result<> written = WriteFileAtomically(a->file, RoutesGeoJson(routes)); !written) {
        std::fprintf(stderr, "dorvath routes: %s\n", written.reason.c_str());
        return 1;
    }
    std::printf("wrote %ld runs\n", runs);
    return 0;
}

}  // namespace dorvath
