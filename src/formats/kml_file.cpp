#include "formats/kml_file.h"

#include <tinyxml.h>

#include "data/c_format.h"
#include "formats/xml_file.h"

namespace dorvath {
std::string KmlCoordinates(const std::vector<TrackPoint>& points) {
    std::string text;
    text.reserve(points.size() * 22);
    for (const TrackPoint& p : points) text += CFormat("%.6f,%.6f ", p.lng, p.lat);
    return text;
}

void BuildKml(const std::vector<TrackPoint>& points, TiXmlDocument& doc) {
    AddXmlDeclaration(doc);
    TiXmlElement* kml = AddElement(&doc, "kml");
    kml->SetAttribute("xmlns", kKmlNamespace);
    TiXmlElement* document = AddElement(kml, "Document");

    TiXmlElement* style = AddElement(document, "Style");
    style->SetAttribute("id", "retrace_style");
    style->SetAttribute("xmlns", "");
    TiXmlElement* line = AddElement(style, "LineStyle");
    AddElement(line, "color", "7fff0000");
    AddElement(line, "width", "4");

    TiXmlElement* placemark = AddElement(document, "Placemark");
    AddElement(placemark, "name", "track");
    AddElement(placemark, "styleUrl", "retrace_style");
    TiXmlElement* lineString = AddElement(placemark, "LineString");
    AddElement(lineString, "tessellate", "1");
    // Always one text node, even an empty one, so that a run without points still gives
    // a coordinates element with its own end tag.
    AddElement(lineString, "coordinates", KmlCoordinates(points));
}

std::string KmlText(const std::vector<TrackPoint>& points) { return XmlText(points, BuildKml); }

ExportResult ExportKml(const ExportRequest& request, TrackDatabase& db) {
    return ExportXml(request, db, BuildKml);
}

}  // namespace dorvath
