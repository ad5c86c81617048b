#include "formats/file_formats.h"

#include <algorithm>
#include <cctype>

#include "formats/csv_file.h"
#include "formats/fit_file.h"
#include "formats/gpx_file.h"
#include "formats/kml_file.h"
#include "formats/tcx_file.h"

namespace dorvath {
namespace {

// The first element's name of an XML text, past its prolog, comments and document type:
// "gpx" of `<?xml ...?><gpx version="1.1">`, prefix and all.
std::string_view RootName(std::string_view head) {
    size_t at = head.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    while (at < head.size()) {
        while (at < head.size() && std::isspace(static_cast<unsigned char>(head[at]))) ++at;
        if (at >= head.size() || head[at] != '<') return {};
        const char next = at + 1 < head.size() ? head[at + 1] : '\0';
        if (next == '?' || next == '!') {
            const char* close = next == '!' && head.substr(at, 4) == "<!--" ? "-->" : ">";
            const size_t end = head.find(close, at);
            if (end == std::string_view::npos) return {};
            at = end + std::string_view(close).size();
            continue;
        }
        const size_t from = at + 1;
        size_t to = from;
        while (to < head.size() && !std::isspace(static_cast<unsigned char>(head[to])) &&
               head[to] != '>' && head[to] != '/')
            ++to;
        std::string_view name = head.substr(from, to - from);
        if (size_t colon = name.rfind(':'); colon != std::string_view::npos)
            name.remove_prefix(colon + 1);
        return name;
    }
    return {};
}

const FileFormat kFormats[] = {
    {"gpx", "GPX Files", "gpx", ExportGpx, ReadGpx,
     [](std::string_view head) { return RootName(head) == "gpx"; }},
    {"kml", "KML Files", "kml",
     [](const ExportRequest& r, TrackDatabase& db, int) { return ExportKml(r, db); }, nullptr,
     nullptr},
    {"csv", "CSV Files", "csv",
     [](const ExportRequest& r, TrackDatabase& db, int) { return ExportCsv(r, db); }, nullptr,
     nullptr},
    {"tcx", "TCX Files", "tcx", ExportTcx, ReadTcx,
     [](std::string_view head) { return RootName(head) == "TrainingCenterDatabase"; }},
    {"fit", "FIT Files", "fit", ExportFit, ReadFit,
     [](std::string_view head) { return LooksLikeFit(std::string(head)); }},
    {"trk", "Track Files", "trk", nullptr, nullptr, nullptr},
};

bool SameLetters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

std::span<const FileFormat> FileFormats() { return kFormats; }

const FileFormat* FindFileFormat(std::string_view name) {
    for (const FileFormat& f : kFormats)
        if (name == f.name) return &f;
    return nullptr;
}

const FileFormat& TrackFileFormat() { return *FindFileFormat("trk"); }

std::string FormatPattern(const FileFormat& f) { return std::string("*.") + f.suffix; }

const FileFormat* RecogniseFormat(std::string_view head, std::string_view fileName) {
    for (const FileFormat& f : kFormats)
        if (f.recognise && f.recognise(head)) return &f;
    const size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return nullptr;
    for (const FileFormat& f : kFormats)
        if ((f.read || &f == &TrackFileFormat()) && SameLetters(fileName.substr(dot + 1), f.suffix))
            return &f;
    return nullptr;
}

}  // namespace dorvath
