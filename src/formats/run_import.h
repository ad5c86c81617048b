#pragma once
// Runs brought in from files: GPX, TCX and FIT files of other programs and devices, and
// track files. A file's runs become runs like any other (wall-clock dates in the watch's
// zone, best efforts with them), each stored whole in one transaction, and never twice: a
// run already stored (the same start within a second and as many points) is passed over.
// A file that cannot be taken is refused whole with its reason; the others still come in.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/track_database.h"

namespace dorvath {

// Files past this are refused rather than read whole.
inline constexpr uint64_t kMaxImportBytes = uint64_t{256} << 20;

struct FileImport {
    int imported = 0;
    int skipped = 0;      // runs stored already
    std::string refusal;  // why the file was refused; empty when it was taken
};

struct ImportTally {
    int imported = 0, skipped = 0, refused = 0;  // runs, runs, files
    std::vector<std::string> refusals;           // "NAME: reason", one per refused file
    void add(const std::string& name, const FileImport& f);
};

class RunImporter {
  public:
    RunImporter(TrackDatabase& db, int utcOffsetMinutes) : db_(db), offset_(utcOffsetMinutes) {}
    FileImport importFile(const std::filesystem::path& path);
    // A file's bytes handed over whole (a file dropped on the page); the name tells the
    // track file, whose content has no mark of its own.
    FileImport importBytes(const std::string& name, const std::string& bytes);

  private:
    TrackDatabase& db_;
    int offset_;
};

// The files that the paths name: a file as it is; a folder's files of the importable
// suffixes below it, in name order, without following links to folders (so no loop).
// What cannot be listed is said in `problems`.
std::vector<std::filesystem::path> ImportableFiles(const std::vector<std::filesystem::path>& paths,
                                                   std::vector<std::string>& problems);

// Every file, counted: progress(done, total) after each.
ImportTally ImportFiles(RunImporter& importer, const std::vector<std::filesystem::path>& files,
                        const std::function<void(int done, int total)>& progress = {});

}  // namespace dorvath
