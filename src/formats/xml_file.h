#pragma once
// The printed form shared by the GPX and KML files: TinyXML's standard layout (four-blank
// indent, text-only elements on one line, "<name />" for empty ones) with CR LF line ends
// on every platform, and the bytes written whole or not at all.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/device_settings.h"
#include "data/track.h"
#include "data/track_database.h"
#include "formats/export_request.h"

class TiXmlDocument;
class TiXmlElement;
class TiXmlNode;

namespace dorvath {

inline constexpr const char* kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr const char* kXsdNamespace = "http://www.w3.org/2001/XMLSchema";
inline constexpr const char* kGpxNamespace = "http://www.topografix.com/GPX/1/1";
inline constexpr const char* kKmlNamespace = "http://www.opengis.net/kml/2.2";

// "+09:00", "-05:30": the offset in minutes; nullopt for anything else.
std::optional<int> ParseUtcOffset(const std::string& text);
// "2016-04-30T22:30:02Z": a stored wall-clock time less its zone's offset, rounded to the
// second; the times of every export that writes UTC.
std::string UtcTime(double date, int utcOffsetMinutes);

// A document holding only the declaration version="1.0" encoding="UTF-8".
void AddXmlDeclaration(TiXmlDocument& doc);
// A child element at the end of parent: <name /> or, with a text, <name>text</name> (an
// empty text too).
TiXmlElement* AddElement(TiXmlNode* parent, const char* name);
TiXmlElement* AddElement(TiXmlNode* parent, const char* name, const std::string& text);

std::string PrintXml(const TiXmlDocument& doc);

ExportResult SaveXml(const TiXmlDocument& doc, const std::filesystem::path& path);

// What the GPX and KML exports share: the run's points read, a document built from them
// and saved.
using XmlBuilder = std::function<void(const std::vector<TrackPoint>& points, TiXmlDocument& doc)>;
std::string XmlText(const std::vector<TrackPoint>& points, const XmlBuilder& build);
ExportResult ExportXml(const ExportRequest& request, TrackDatabase& db, const XmlBuilder& build);

}  // namespace dorvath
