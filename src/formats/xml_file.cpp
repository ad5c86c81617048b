#include "formats/xml_file.h"

#include <tinyxml.h>

#include <memory>

#include "data/atomic_file.h"
#include "data/c_format.h"
#include "formats/point_source.h"

namespace dorvath {
namespace {

// On the heap: GCC 12 misreads the inlined short-string copies of a printer on the stack
// as reads of uninitialised bytes.
std::unique_ptr<TiXmlPrinter> Printed(const TiXmlDocument& doc) {
    auto printer = std::make_unique<TiXmlPrinter>();
    printer->SetIndent("    ");
    printer->SetLineBreak("\r\n");
    doc.Accept(printer.get());
    return printer;
}

}  // namespace

TiXmlElement* AddElement(TiXmlNode* parent, const char* name) {
    auto* e = new TiXmlElement(name);
    parent->LinkEndChild(e);
    return e;
}

TiXmlElement* AddElement(TiXmlNode* parent, const char* name, const std::string& text) {
    TiXmlElement* e = AddElement(parent, name);
    e->LinkEndChild(new TiXmlText(text));
    return e;
}

void AddXmlDeclaration(TiXmlDocument& doc) {
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
}

std::string PrintXml(const TiXmlDocument& doc) { return Printed(doc)->Str(); }

ExportResult SaveXml(const TiXmlDocument& doc, const std::filesystem::path& path) {
    std::unique_ptr<TiXmlPrinter> printer = Printed(doc);
    return WriteFileAtomically(path, printer->Str());
}

std::string XmlText(const std::vector<TrackPoint>& points, const XmlBuilder& build) {
    TiXmlDocument doc;
    build(points, doc);
    return PrintXml(doc);
}

ExportResult ExportXml(const ExportRequest& request, TrackDatabase& db, const XmlBuilder& build) {
    const auto points = ReadRunPoints(request.track, db);
    DORVATH_TRY(points);
    TiXmlDocument doc;
    build(*points, doc);
    return SaveXml(doc, request.path);
}

std::optional<int> ParseUtcOffset(const std::string& t) {
    if (t.size() != 6 || (t[0] != '+' && t[0] != '-') || t[3] != ':') return std::nullopt;
    for (size_t i : {1, 2, 4, 5})
        if (t[i] < '0' || t[i] > '9') return std::nullopt;
    const int h = (t[1] - '0') * 10 + (t[2] - '0'), m = (t[4] - '0') * 10 + (t[5] - '0');
    if (h > 14 || m > 59) return std::nullopt;
    return (t[0] == '-' ? -1 : 1) * (h * 60 + m);
}

std::string UtcTime(double date, int utcOffsetMinutes) {
    const DateTimeFields f = OleDateToFields(date - utcOffsetMinutes / 1440.0);
    return FormatDay(f) + CFormat("T%02d:%02d:%02dZ", f.hour, f.minute, f.second);
}

}  // namespace dorvath
