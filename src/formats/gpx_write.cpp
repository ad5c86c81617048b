#include <tinyxml.h>

#include "data/c_format.h"
#include "formats/gpx_file.h"
#include "formats/xml_file.h"

namespace dorvath {

void BuildGpx(const std::vector<TrackPoint>& points, int utcOffsetMinutes, TiXmlDocument& doc) {
    AddXmlDeclaration(doc);
    auto* gpx = new TiXmlElement("gpx");
    doc.LinkEndChild(gpx);
    gpx->SetAttribute("xmlns:xsi", kXsiNamespace);
    gpx->SetAttribute("xmlns:xsd", kXsdNamespace);
    gpx->SetAttribute("version", "1.1");
    gpx->SetAttribute("creator", "Quorrel v1.0");
    gpx->SetAttribute("xmlns", kGpxNamespace);
    gpx->LinkEndChild(new TiXmlElement("metadata"));
    auto* trk = new TiXmlElement("trk");
    gpx->LinkEndChild(trk);
    trk->LinkEndChild(new TiXmlElement("name"));
    trk->LinkEndChild(new TiXmlElement("cmt"));
    auto* seg = new TiXmlElement("trkseg");
    trk->LinkEndChild(seg);
    for (const TrackPoint& p : points) {
        auto* pt = new TiXmlElement("trkpt");
        seg->LinkEndChild(pt);
        pt->SetAttribute("lat", CFormat("%f", p.lat));
        pt->SetAttribute("lon", CFormat("%f", p.lng));
        auto* time = new TiXmlElement("time");
        pt->LinkEndChild(time);
        time->LinkEndChild(new TiXmlText(UtcTime(p.time, utcOffsetMinutes)));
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
