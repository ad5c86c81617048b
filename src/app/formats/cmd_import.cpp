// `dorvath import [--utc-offset ±HH:MM] FILE|DIR...`: the runs of GPX, TCX, FIT and track
// files (a folder: every such file below it) stored as runs of this program, each once.
#include <cstdio>
#include <string>
#include <vector>

#include "app/commands.h"
#include "data/app_state.h"
#include "formats/run_import.h"
#include "formats/xml_file.h"

namespace dorvath {

int ImportCommand(Program& program, const std::vector<std::string>& args) {
    std::vector<std::filesystem::path> paths;
    std::optional<int> offset;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--utc-offset" && i + 1 < args.size()) {
            offset = ParseUtcOffset(args[++i]);
            if (!offset) {
                std::fprintf(stderr,
                             "dorvath import: --utc-offset '%s' is not an offset (+HH:MM)\n",
                             args[i].c_str());
                return 2;
            }
        } else if (args[i].rfind("--", 0) == 0) {
            paths.clear();
            break;
        } else {
            paths.emplace_back(args[i]);
        }
    }
    if (paths.empty()) {
        std::fputs("usage: dorvath import [--utc-offset +HH:MM] FILE|DIR...\n", stderr);
        return 2;
    }
    StartLogic(program);
    std::vector<std::string> problems;
    const std::vector<std::filesystem::path> files = ImportableFiles(paths, problems);
    for (const std::string& p : problems) std::fprintf(stderr, "dorvath import: %s\n", p.c_str());
    RunImporter importer(program.db, offset.value_or(UtcOffsetMinutes(program.state.settings)));
    const ImportTally tally = ImportFiles(importer, files, [](int done, int total) {
        if (done % 100 == 0 && done < total) {
            std::printf("read %d of %d files\n", done, total);
            std::fflush(stdout);
        }
    });
    for (const std::string& r : tally.refusals)
        std::fprintf(stderr, "dorvath import: %s\n", r.c_str());
    std::printf("imported %d, skipped %d, refused %d\n", tally.imported, tally.skipped,
                tally.refused);
    return tally.refused > 0 ? 1 : 0;
}

}  // namespace dorvath
