// `dorvath export FORMAT OBJID FILE`: one stored run in a format of the table that writes
// runs (GPX, KML, CSV, TCX, FIT).
// `dorvath export FORMAT --all DIR` (or `--from YYYY-MM-DD --to YYYY-MM-DD DIR`): every run
// (of those days) into DIR, one file per run named by its start; files there are kept
// unless `--force`. `--utc-offset ±HH:MM` gives the zone of the UTC times (default: the
// watch's zone in setting.dat).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "app/commands.h"
#include "app/formats/run_ids.h"
#include "data/app_state.h"
#include "data/c_format.h"
#include "data/result.h"
#include "data/track_database.h"
#include "formats/file_formats.h"
#include "formats/xml_file.h"

namespace dorvath {
namespace {

void PrintUsage() {
    std::string names;
    for (const FileFormat& f : FileFormats())
        if (f.write) names += std::string(names.empty() ? "" : "|") + f.name;
    std::fprintf(stderr,
                 "usage: dorvath export %s OBJID FILE [--utc-offset +HH:MM]\n"
                 "       dorvath export %s --all | --from YYYY-MM-DD --to YYYY-MM-DD [--force] "
                 "[--utc-offset +HH:MM] DIR\n",
                 names.c_str(), names.c_str());
}

struct ExportArgs {
    const FileFormat* format = nullptr;
    std::vector<std::string> positional;
    bool all = false, force = false;
    std::optional<double> from, to;  // days, both or neither
    std::optional<int> utcOffset;
};

// The arguments, or why not: a reason naming the bad value, or "" for the usage.
Result<ExportArgs> Parse(const std::vector<std::string>& args) {
    using R = Result<ExportArgs>;
    if (args.empty()) return R::failure("");
    ExportArgs a;
    a.format = FindFileFormat(args[0]);
    if (!a.format || !a.format->write)
        return R::failure(args[0].rfind("--", 0) == 0 ? "" : "unknown format '" + args[0] + "'");
    std::string fromText, toText;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& w = args[i];
        const bool hasValue = i + 1 < args.size();
        if (w == "--all") {
            a.all = true;
        } else if (w == "--force") {
            a.force = true;
        } else if ((w == "--from" || w == "--to") && hasValue) {
            const std::string& text = args[++i];
            const Result<double> day = ParseDay(text);
            if (!day) return R::failure(w + " " + day.reason);
            (w == "--from" ? a.from : a.to) = *day;
            (w == "--from" ? fromText : toText) = text;
        } else if (w == "--utc-offset" && hasValue) {
            a.utcOffset = ParseUtcOffset(args[++i]);
            if (!a.utcOffset)
                return R::failure("--utc-offset '" + args[i] + "' is not an offset (+HH:MM)");
        } else if (w.rfind("--", 0) == 0) {
            return R::failure("");
        } else {
            a.positional.push_back(w);
        }
    }
    if (a.from && a.to && *a.from > *a.to)
        return R::failure(CFormat("--from '%s' lies after --to '%s'", fromText, toText));
    const bool many = a.all || a.from || a.to;
    if (a.from.has_value() != a.to.has_value() || (a.all && a.from)) return R::failure("");
    if (a.positional.size() != (many ? 1u : 2u) || (!many && a.force)) return R::failure("");
    return R::success(a);
}

// "2026-12-07_0625": the run's start as stored.
std::string FileStem(const Track& run) {
    const DateTimeFields f = OleDateToFields(run.stime);
    return FormatDay(f) + CFormat("_%02d%02d", f.hour, f.minute);
}

int ExportMany(const ExportArgs& a, TrackDatabase& db, int utcOffset) {
    namespace fs = std::filesystem;
    const fs::path dir = a.positional[0];
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) {
        std::fprintf(stderr, "dorvath export: %s is not a folder that can be written\n",
                     dir.c_str());
        return 1;
    }
    const std::vector<Track> runs = a.all ? db.tracksInOrder() : db.tracksOfDays(*a.from, *a.to);
    std::map<std::string, int> stems;  // a second run in the same minute gets "_2"
    int wrote = 0, skipped = 0, failed = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const std::string stem = FileStem(runs[i]);
        const int nth = ++stems[stem];
        const fs::path path =
            dir / (stem + (nth > 1 ? CFormat("_%d", nth) : std::string()) + "." + a.format->suffix);
        if (!a.force && fs::exists(fs::symlink_status(path, ec))) {
            ++skipped;
        } else if (const ExportResult r = a.format->write({path, runs[i]}, db, utcOffset); r) {
            ++wrote;
        } else {
            ++failed;
            std::fprintf(stderr, "dorvath export: %s\n", r.reason.c_str());
        }
        if ((i + 1) % 100 == 0) {
            std::printf("exported %zu of %zu runs\n", i + 1, runs.size());
            std::fflush(stdout);
        }
    }
    std::printf("wrote %d, skipped %d\n", wrote, skipped);
    return failed > 0 ? 1 : 0;
}

}  // namespace

int ExportCommand(Program& program, const std::vector<std::string>& args) {
    const Result<ExportArgs> a = Parse(args);
    if (!a) {
        if (a.reason.empty())
            PrintUsage();
        else
            std::fprintf(stderr, "dorvath export: %s\n", a.reason.c_str());
        return 2;
    }
    StartLogic(program);
    const int utcOffset = a->utcOffset.value_or(UtcOffsetMinutes(program.state.settings));
    if (a->positional.size() == 1) return ExportMany(*a, program.db, utcOffset);
    ExportRequest request;
    request.path = a->positional[1];
    const Result<Track> run = FindRun(program.db, a->positional[0]);
    if (!run) {
        std::fprintf(stderr, "dorvath export: %s\n", run.reason.c_str());
        return 2;
    }
    request.track = *run;
    if (ExportResult r = a->format->write(request, program.db, utcOffset); !r) {
        std::fprintf(stderr, "dorvath export: %s\n", r.reason.c_str());
        return 1;
    }
    return 0;
}

}  // namespace dorvath
