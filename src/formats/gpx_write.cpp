#include <tinyxml.h>

#include "data/c_format.h"
#include "formats/gpx_file.h"
#include "formats/xml_file.h"

namespace dorvath {

void BuildGpx(const std::vector<TrackPoint>& points, int utcOffsetMinutes, TiXmlDocument& doc) {
    AddXmlDeclaration(doc);
    TiXmlElement* gpx = AddElement(&doc, "gpx");
    gpx->SetAttribute("xmlns:xsi", kXsiNamespace);
    gpx->SetAttribute("xmlns:xsd", kXsdNamespace);
    gpx->SetAttribute("version", "1.1");
    gpx->SetAttribute("creator", "Quorrel v1.0");
    gpx->SetAttribute("xmlns", kGpxNamespace);
    AddElement(gpx, "metadata");
    TiXmlElement* trk = AddElement(gpx, "trk");
    AddElement(trk, "name");
    AddElement(trk, "cmt");
    TiXmlElement* seg = AddElement(trk, "trkseg");
    for (const TrackPoint& p : points) {
        TiXmlElement* pt = AddElement(seg, "trkpt");
        pt->SetAttribute("lat", CFormat("%f", p.lat));
        pt->SetAttribute("lon", CFormat("%f", p.lng));
        AddElement(pt, "time", UtcTime(p.time, utcOffsetMinutes));
    }
}

namespace {
XmlBuilder GpxBuilder(int utcOffsetMinutes) {
    return [utcOffsetMinutes](const std::vector<TrackPoint>& points, TiXmlDocument& doc) {
        BuildGpx(points, utcOffsetMinutes, doc);
    };
}
}  // namespace

std::string GpxText(const std::vector<TrackPoint>& points, int utcOffsetMinutes) {
    return XmlText(points, GpxBuilder(utcOffsetMinutes));
}

ExportResult ExportGpx(const ExportRequest& request, TrackDatabase& db, int utcOffsetMinutes) {
    return ExportXml(request, db, GpxBuilder(utcOffsetMinutes));
}

}  // namespace dorvath
