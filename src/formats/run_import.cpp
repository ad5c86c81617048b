#include "formats/run_import.h"

#include <algorithm>

#include "data/c_format.h"
#include "formats/file_bytes.h"
#include "formats/file_formats.h"
#include "formats/track_file.h"

namespace dorvath {

void ImportTally::add(const std::string& name, const FileImport& f) {
    imported += f.imported;
    skipped += f.skipped;
    if (!f.refusal.empty()) {
        ++refused;
        refusals.push_back(name + ": " + f.refusal);
    }
}

FileImport RunImporter::importFile(const std::filesystem::path& path) {
    Result<std::string> bytes = ReadRegularFile(path, kMaxImportBytes);
    if (!bytes) return {0, 0, bytes.reason};
    return importBytes(path.filename().string(), *bytes);
}

FileImport RunImporter::importBytes(const std::string& name, const std::string& bytes) {
    FileImport out;
    const FileFormat* format = RecogniseFormat(std::string_view(bytes).substr(0, 4096), name);
    if (!format) {
        out.refusal = "it is not a GPX, TCX, FIT or track file";
        return out;
    }
    try {
        if (format == &TrackFileFormat()) {
            MemoryTrackSource source(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            const ImportResult r = ImportTrackData(
                source, db_, [this](Track& t, std::vector<TrackPoint>& p, std::vector<Lap>& l) {
                    const double first = p.empty() ? t.stime : p.front().time;
                    if (db_.findSameRun(t.stime, first, t.numofpt) != 0) return false;
                    db_.storeTrack(t, p, l);
                    return true;
                });
            out.imported = r->imported;
            out.skipped = r->skipped;
            if (!r) out.refusal = r.reason;
            return out;
        }
        const FileRuns runs = format->read(bytes);
        if (!runs) {
            out.refusal = runs.reason;
            return out;
        }
        // All of the file's runs are made first: one that cannot be stored refuses the file.
        std::vector<StoredRun> made;
        for (size_t i = 0; i < runs->size(); ++i) {
            Result<StoredRun> run = ToStoredRun((*runs)[i], offset_);
            if (!run) {
                out.refusal =
                    runs->size() > 1 ? CFormat("run %u: %s", i + 1, run.reason) : run.reason;
                return out;
            }
            made.push_back(std::move(*run));
        }
        for (StoredRun& r : made) {
            if (db_.findSameRun(r.track.stime, r.firstPointTime, r.track.numofpt) != 0) {
                ++out.skipped;
                continue;
            }
            db_.storeTrack(r.track, r.points, r.laps);
            ++out.imported;
        }
    } catch (const CppSQLite3Exception& e) {
        out.refusal = std::string("the database refused it: ") + e.what();
    }
    return out;
}

std::vector<std::filesystem::path> ImportableFiles(const std::vector<std::filesystem::path>& paths,
                                                   std::vector<std::string>& problems) {
    namespace fs = std::filesystem;
    std::vector<fs::path> out;
    for (const fs::path& p : paths) {
        std::error_code ec;
        if (!fs::is_directory(p, ec)) {
            out.push_back(p);  // refused when read, with its reason, if it is no file
            continue;
        }
        std::vector<fs::path> found;
        fs::recursive_directory_iterator it(p, fs::directory_options::skip_permission_denied, ec);
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const fs::path& f = it->path();
            std::error_code kind;
            if (it->is_directory(kind)) continue;  // a broken link is read, and refused
            const std::string name = f.filename().string();
            if (const FileFormat* format = RecogniseFormat({}, name);
                format && (format->read || format == &TrackFileFormat()))
                found.push_back(f);
        }
        if (ec) problems.push_back(CFormat("%s: %s", p.string(), ec.message()));
        std::sort(found.begin(), found.end());
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

ImportTally ImportFiles(RunImporter& importer, const std::vector<std::filesystem::path>& files,
                        const std::function<void(int done, int total)>& progress) {
    ImportTally tally;
    const int total = static_cast<int>(files.size());
    for (int i = 0; i < total; ++i) {
        tally.add(files[i].string(), importer.importFile(files[i]));
        if (progress) progress(i + 1, total);
    }
    return tally;
}

}  // namespace dorvath
