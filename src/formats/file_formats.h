#pragma once
// The one table of the file formats: each registered once with its name, its label and
// suffix for the dialogs, and what it can do (write one run, read runs, carry stored runs).
// The command line, the run menu, the dialogs' filters and the importer all read it, so a
// new format is its module and one row here.
#include <span>
#include <string>
#include <string_view>

#include "data/track_database.h"
#include "formats/export_request.h"
#include "formats/file_run.h"

namespace dorvath {

struct FileFormat {
    const char* name;    // "gpx": the command line's word; the run menu's item is "ontk" + name
    const char* label;   // "GPX Files": the dialogs' filter
    const char* suffix;  // "gpx"
    // One stored run into a file; null when the format is not written one run at a time.
    ExportResult (*write)(const ExportRequest& request, TrackDatabase& db, int utcOffsetMinutes);
    // The runs of a file's bytes; null when not read that way.
    FileRuns (*read)(const std::string& bytes);
    // Whether a file's first bytes are of this format; null: known by its suffix alone.
    bool (*recognise)(std::string_view head);
};

std::span<const FileFormat> FileFormats();
const FileFormat* FindFileFormat(std::string_view name);
// The track file's row: runs of ours, stored as they are rather than read as a file's.
const FileFormat& TrackFileFormat();

// "*.gpx"; and the label with it, as a dialog shows it: "GPX Files (*.gpx)".
std::string FormatPattern(const FileFormat& f);

// The format of a file from its first bytes, else from its name's suffix; null for
// neither.
const FileFormat* RecogniseFormat(std::string_view head, std::string_view fileName);

}  // namespace dorvath
