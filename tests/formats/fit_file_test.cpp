// FIT files: a run written and read back, the reader's refusals, a hand-built file with
// what our writer never writes (big-endian definitions, a compressed timestamp, a developer
// field, a redefined local number, an unknown array field), and the export of a stored run.
#include "formats/fit_file.h"

#include <gtest/gtest.h>

#include <cmath>

#include "export_fixture.h"
#include "formats/fit_protocol.h"
#include "formats/lap_spans.h"
#include "sample_runs.h"

namespace dorvath::test {
namespace {

double UtcOf(double date, int offset) {
    return std::round((date - offset / 1440.0 - kOleUnixEpoch) * 86400);
}

TEST(FitFile, RoundTrip) {
    const int offset = 540;
    const std::vector<TrackPoint> points = GeneratedPoints(300, 7);
    Track run = SampleTrack(points);
    run.elapsed = 299;
    // Two laps of 100 points, then a span of the points after the last marker.
    const std::vector<Lap> laps = {{.time = 100, .dist = 310.5f, .kcal = 7, .ei = 100},
                                   {.time = 100, .dist = 290, .kcal = 6, .si = 100, .ei = 200}};
    const std::string file = FitBytes(run, points, laps, offset);
    const FileRuns runs = ReadFit(file);
    ASSERT_TRUE(runs.ok) << runs.reason;
    ASSERT_EQ(runs->size(), 1u);
    // Points come back in RoundTrip/fit of run_import_test; here what only FIT carries.
    const FileRun& r = (*runs)[0];
    ASSERT_EQ(r.points.size(), points.size());
    EXPECT_EQ(r.points[7].utc, UtcOf(points[7].time, offset));
    EXPECT_NEAR(*r.points[7].metresPerSecond, points[7].speed / 3.6, 0.0005);
    const std::vector<LapSpan> spans = LapSpans(run, points, laps);
    ASSERT_EQ(r.laps.size(), 3u);
    for (size_t i = 0; i < spans.size(); ++i) {
        EXPECT_EQ(r.laps[i].firstPoint, spans[i].first);
        EXPECT_EQ(*r.laps[i].seconds, spans[i].seconds);
        EXPECT_NEAR(*r.laps[i].metres, spans[i].metres, 0.005);
        EXPECT_EQ(*r.laps[i].kcal, spans[i].kcal);
    }
    EXPECT_EQ(*r.startUtc, UtcOf(run.stime, offset));
    EXPECT_EQ(*r.seconds, run.elapsed);
    EXPECT_NEAR(*r.metres, run.dist, 0.005);
    EXPECT_NEAR(*r.metresPerSecond, run.pace / 3.6, 0.0005);
    EXPECT_EQ(*r.kcal, run.kcal);

    // Two files chained are two runs; a run without points still makes a file.
    EXPECT_EQ(ReadFit(file + file)->size(), 2u);
    const FileRuns empty = ReadFit(FitBytes(run, {}, {}, offset));
    ASSERT_TRUE(empty.ok) << empty.reason;
    EXPECT_TRUE((*empty)[0].points.empty());
    EXPECT_EQ((*empty)[0].laps.size(), 1u);
}

// A tiny encoder for hand-built files: bytes in either order, then header and CRCs.
struct Bytes {
    std::string s;
    Bytes& u8(unsigned v) { return n(v, 1, false); }
    Bytes& n(uint32_t v, int size, bool big) {
        for (int i = 0; i < size; ++i) s += char(v >> (8 * (big ? size - 1 - i : i)));
        return *this;
    }
    // A definition's header byte, byte order, global number and field count; then fields.
    Bytes& def(unsigned header, bool big, uint16_t global, unsigned count) {
        return u8(header).u8(0).u8(big).n(global, 2, big).u8(count);
    }
    Bytes& field(unsigned num, unsigned size, unsigned type) { return u8(num).u8(size).u8(type); }
};

std::string Framed(const std::string& data) {
    Bytes h;
    h.u8(14).u8(0x20).n(2100, 2, false).n(uint32_t(data.size()), 4, false).s += ".FIT";
    h.n(fit::Crc(h.s), 2, false).s += data;
    return h.n(fit::Crc(h.s), 2, false).s;
}

// A file of each kind the reader refuses.
std::string Refused(const std::string& kind) {
    const std::vector<TrackPoint> points = SamplePoints();
    std::string s = FitBytes(SampleTrack(points), points, {}, 0);
    if (kind == "BadFileCrc") s.back() ^= 1;
    if (kind == "BadHeaderCrc") s[12] ^= 1;
    if (kind == "CutShort") s.resize(s.size() - 3);
    if (kind == "NotFit") s = "<?xml version=\"1.0\"?><gpx></gpx>";
    if (kind == "UndefinedLocal") s = Framed(Bytes().u8(3).u8(0).s);
    if (kind == "DefinitionCut") s = Framed(Bytes().def(0x40, false, 20, 5).s);
    if (kind == "MessageCut")
        s = Framed(Bytes().def(0x40, false, 20, 1).field(253, 4, 0x86).u8(0).n(7, 2, false).s);
    return s;
}

class FitRefusal : public testing::TestWithParam<const char*> {};

TEST_P(FitRefusal, FailsWithAReason) {
    const FileRuns runs = ReadFit(Refused(GetParam()));
    EXPECT_FALSE(runs.ok);
    EXPECT_FALSE(runs.reason.empty());
}

INSTANTIATE_TEST_SUITE_P(FitFile, FitRefusal,
                         testing::Values("BadFileCrc", "BadHeaderCrc", "CutShort", "NotFit",
                                         "UndefinedLocal", "DefinitionCut", "MessageCut"),
                         [](const auto& info) { return std::string(info.param); });

TEST(FitFile, ReadsWhatOthersWrite) {
    const uint32_t t = 32 * 31250000 + 30;  // low five bits 30: a compressed 2 rolls over
    const int32_t lat = 425000000, lng = -1000000000;
    Bytes b;
    b.def(0x40, false, 0, 1).field(0, 1, 0).u8(0).u8(4);  // file_id of an activity
    // Records, big endian: with a developer field, then one with a compressed timestamp.
    b.def(0x61, true, 20, 3).field(253, 4, 0x86).field(0, 4, 0x85).field(1, 4, 0x85);
    b.u8(1).field(0, 2, 0);
    b.u8(0x01).n(t, 4, true).n(lat, 4, true).n(lng, 4, true).n(0xBEEF, 2, true);
    b.def(0x42, true, 20, 3).field(0, 4, 0x85).field(1, 4, 0x85).field(5, 4, 0x86);
    b.u8(0x80 | 2 << 5 | 2).n(lat, 4, true).n(lng, 4, true).n(12345, 4, true);
    // Local 1 again, little endian, with enhanced altitude and an unknown 3-byte array.
    b.def(0x41, false, 20, 5).field(253, 4, 0x86).field(0, 4, 0x85).field(1, 4, 0x85);
    b.field(78, 4, 0x86).field(200, 3, 0x02);
    b.u8(0x01).n(t + 10, 4, false).n(lat, 4, false).n(lng, 4, false).n(3000, 4, false);
    b.n(0x010203, 3, false);
    b.u8(0x01).n(t + 11, 4, false).n(0x7FFFFFFF, 4, false).n(0x7FFFFFFF, 4, false);
    b.n(0xFFFFFFFF, 4, false).n(0, 3, false);
    // A session holding them all.
    b.def(0x43, false, 18, 3).field(2, 4, 0x86).field(253, 4, 0x86).field(9, 4, 0x86);
    b.u8(0x03).n(t - 5, 4, false).n(t + 20, 4, false).n(123456, 4, false);

    const FileRuns runs = ReadFit(Framed(b.s));
    ASSERT_TRUE(runs.ok) << runs.reason;
    ASSERT_EQ(runs->size(), 1u);
    const FileRun& r = (*runs)[0];
    ASSERT_EQ(r.points.size(), 4u);
    EXPECT_EQ(r.points[0].utc, t + kFitEpochUnix);
    EXPECT_DOUBLE_EQ(r.points[0].lat, lat * fit::kDegreesPerSemicircle);
    EXPECT_DOUBLE_EQ(r.points[0].lng, lng * fit::kDegreesPerSemicircle);
    EXPECT_EQ(r.points[1].utc, t + 4 + kFitEpochUnix);
    EXPECT_DOUBLE_EQ(*r.points[1].metres, 123.45);
    EXPECT_DOUBLE_EQ(*r.points[2].altitude, 100);
    EXPECT_FALSE(r.points[3].hasPosition);
    EXPECT_FALSE(r.points[3].altitude);
    EXPECT_EQ(*r.startUtc, t - 5 + kFitEpochUnix);
    EXPECT_DOUBLE_EQ(*r.metres, 1234.56);
}

using FitExport = ExportTest;

TEST_F(FitExport, WritesTheStoredRunWholeOrNotAtAll) {
    const std::vector<TrackPoint> points = GeneratedPoints(50, 3);
    const Track t = store(points, SampleTrack(points));
    const ExportResult r = ExportFit({dir / "run.fit", t}, db, 540);
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(ReadBytes(dir / "run.fit"),
              FitBytes(t, db.trackPoints(t.objid), db.trackLaps(t.objid), 540));
    EXPECT_FALSE(ExportFit({dir / "missing" / "run.fit", t}, db, 540).ok);
}

}  // namespace
}  // namespace dorvath::test
