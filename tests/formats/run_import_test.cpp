// Runs in from other programs' files: each format written by us comes back as the same run,
// nothing is stored twice, and a bad file is refused by name while the others come in.
#include "formats/run_import.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "data/c_format.h"
#include "export_fixture.h"
#include "formats/file_formats.h"
#include "formats/fit_file.h"
#include "sample_runs.h"
#include "support/raw_sql.h"

namespace dorvath::test {
namespace {

constexpr int kTokyo = 540;

void Write(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string Gpx(const std::string& points, const char* version = "1.1") {
    return CFormat(
        "<?xml version=\"1.0\"?>\n<gpx version=\"%s\" creator=\"t\" "
        "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>%s</trkseg></trk></gpx>",
        version, points);
}

std::string Trkpt(double lat, double lng, const char* time) {
    return CFormat("<trkpt lat=\"%f\" lon=\"%f\">%s</trkpt>", lat, lng,
                   *time ? CFormat("<time>%s</time>", time) : std::string());
}

class RunImport : public ExportTest {
  protected:
    void SetUp() override {
        ExportTest::SetUp();
        std::filesystem::create_directory(dir / "in");
        into.open((dir / "in" / "velcan.db").string());
        into.createTables();
        points = GeneratedPoints(600, 7);
        for (int i = 0; i < 3; ++i) {
            Lap& l = laps.emplace_back();
            l.time = 200;
            l.si = i * 200;
            l.ei = i * 200 + 200;
            l.dist =
                static_cast<float>(points[l.ei - 1].dist - (i > 0 ? points[l.si - 1].dist : 0));
            l.kcal = 12;
        }
        run = SampleTrack(points);
        run.elapsed = 600;  // what the laps add up to, as TCX carries no total of its own
        run.kcal = 36;
        db.storeTrack(run, points, laps);
    }
    std::filesystem::path exported(const char* format) {
        const std::filesystem::path file = dir / (std::string("run.") + format);
        EXPECT_TRUE(FindFileFormat(format)->write({file, run}, db, kTokyo).ok);
        return file;
    }
    int runsIn() { return RawSql::queryInt(into, "select count(*) from TK;"); }

    TrackDatabase into;
    std::vector<TrackPoint> points;
    std::vector<Lap> laps;
    Track run;
};

class RoundTrip : public RunImport, public ::testing::WithParamInterface<const char*> {};

// The run as it was: its start, its points in place and time, its distances (GPX has none:
// they are summed from the steps), its laps where the format carries them.
TEST_P(RoundTrip, AnExportedRunComesBackAsTheSameRunOnce) {
    const std::string format = GetParam();
    const std::filesystem::path file = exported(GetParam());
    RunImporter importer(into, kTokyo);
    const FileImport first = importer.importFile(file);
    ASSERT_EQ(first.refusal, "");
    EXPECT_EQ(first.imported, 1);
    Track back;
    ASSERT_TRUE(into.findTrack(1, back));
    EXPECT_NEAR(back.stime, run.stime, kOneSecond);
    const std::vector<TrackPoint> got = into.trackPoints(back.objid);
    ASSERT_EQ(got.size(), points.size());
    for (size_t i = 0; i < got.size(); i += 37) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].time, points[i].time, kOneSecond);
        EXPECT_NEAR(got[i].lat, points[i].lat, 1e-6);
        EXPECT_NEAR(got[i].lng, points[i].lng, 1e-6);
        if (format != "gpx") {
            EXPECT_NEAR(got[i].dist - got[0].dist, points[i].dist - points[0].dist, 0.11);
            EXPECT_NEAR(got[i].atli, points[i].atli, format == "fit" ? 0.21 : 0.051);
        }
    }
    const std::vector<Lap> gotLaps = into.trackLaps(back.objid);
    if (format == "gpx") {
        EXPECT_TRUE(gotLaps.empty());
        EXPECT_NEAR(back.dist, got.back().dist, 0.01);
    } else {
        EXPECT_NEAR(back.dist, run.dist, 0.2);
        EXPECT_EQ(back.elapsed, run.elapsed);
        EXPECT_EQ(back.kcal, run.kcal);
        ASSERT_EQ(gotLaps.size(), laps.size());
        for (size_t i = 0; i < laps.size(); ++i) {
            EXPECT_EQ(gotLaps[i].si, laps[i].si);
            EXPECT_EQ(gotLaps[i].ei, laps[i].ei);
            EXPECT_EQ(gotLaps[i].time, laps[i].time);
            EXPECT_NEAR(gotLaps[i].dist, laps[i].dist, 0.06);
        }
    }
    const FileImport again = importer.importFile(file);
    EXPECT_EQ(again.imported, 0);
    EXPECT_EQ(again.skipped, 1);
    EXPECT_EQ(runsIn(), 1);
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip, ::testing::Values("gpx", "tcx", "fit"));

// One run written in every format, in a folder read twice: one run stored, the rest known.
TEST_F(RunImport, OneRunInEveryFormatIsStoredOnce) {
    for (const char* f : {"gpx", "tcx", "fit"}) {
        std::filesystem::create_directories(dir / "all" / f);
        std::filesystem::rename(exported(f), dir / "all" / f / (std::string("run.") + f));
    }
    Write(dir / "all" / "notes.txt", "not a run");
    std::vector<std::string> problems;
    const auto files = ImportableFiles({dir / "all"}, problems);
    EXPECT_EQ(files.size(), 3u);
    RunImporter importer(into, kTokyo);
    for (int pass = 0; pass < 2; ++pass) {
        const ImportTally t = ImportFiles(importer, files);
        EXPECT_EQ(t.imported, pass == 0 ? 1 : 0);
        EXPECT_EQ(t.skipped, pass == 0 ? 2 : 3);
        EXPECT_EQ(t.refused, 0);
    }
    EXPECT_EQ(runsIn(), 1);
}

// Files of other programs: GPX 1.0 with its speed, TCX under a prefix with a point before
// the fix; UTC times become the zone's wall-clock dates.
TEST_F(RunImport, OtherProgramsFilesBecomeRunsInTheWatchZone) {
    Write(dir / "a.gpx",
          "<gpx version=\"1.0\"><trk><trkseg>"
          "<trkpt lat=\"35.1\" lon=\"139.1\"><ele>12.5</ele><time>2026-01-02T21:00:00Z</time>"
          "<speed>3</speed></trkpt>"
          "<trkpt lat=\"35.101\" lon=\"139.1\"><time>2026-01-02T21:00:40.5+00:00</time></trkpt>"
          "</trkseg></trk></gpx>");
    Write(dir / "b.tcx",
          "<t:TrainingCenterDatabase xmlns:t=\"x\"><t:Activities><t:Activity Sport=\"Running\">"
          "<t:Id>2026-01-03T06:00:00+09:00</t:Id><t:Lap StartTime=\"2026-01-02T21:00:00Z\">"
          "<t:TotalTimeSeconds>60</t:TotalTimeSeconds><t:DistanceMeters>150</t:DistanceMeters>"
          "<t:Calories>9</t:Calories><t:Track>"
          "<t:Trackpoint><t:Time>2026-01-02T21:00:00Z</t:Time></t:Trackpoint>"
          "<t:Trackpoint><t:Time>2026-01-02T21:00:30Z</t:Time><t:Position><t:LatitudeDegrees>35"
          "</t:LatitudeDegrees><t:LongitudeDegrees>139</t:LongitudeDegrees></t:Position>"
          "<t:DistanceMeters>70</t:DistanceMeters></t:Trackpoint>"
          "</t:Track></t:Lap></t:Activity></t:Activities></t:TrainingCenterDatabase>");
    RunImporter importer(into, kTokyo);
    ASSERT_EQ(importer.importFile(dir / "a.gpx").refusal, "");
    ASSERT_EQ(importer.importFile(dir / "b.tcx").refusal, "");
    const std::vector<Track> runs = into.allTracks();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(FormatDateTime(runs[0].stime), "2026-01-03 06:00:00");
    EXPECT_EQ(runs[0].numofpt, 2);
    EXPECT_EQ(runs[0].elapsed, 41);
    EXPECT_NEAR(runs[0].dist, 111.2, 0.1);
    const std::vector<TrackPoint> p = into.trackPoints(runs[0].objid);
    EXPECT_NEAR(p[0].speed, 10.8, 1e-6);
    EXPECT_NEAR(p[0].atli, 12.5, 1e-6);
    EXPECT_EQ(FormatDateTime(runs[1].stime), "2026-01-03 06:00:00");
    EXPECT_EQ(runs[1].numofpt, 1);  // the point before the fix is left out
    EXPECT_EQ(runs[1].elapsed, 60);
    EXPECT_EQ(runs[1].kcal, 9);
    EXPECT_NEAR(runs[1].dist, 150, 1e-6);
    ASSERT_EQ(into.trackLaps(runs[1].objid).size(), 1u);
}

struct BadFile {
    const char* name;
    std::string bytes;  // "" for the special files made by name
    const char* reason;
};

class Refusal : public RunImport, public ::testing::WithParamInterface<BadFile> {};

// A bad file is refused by name with its reason and nothing of it is stored; a good file
// beside it still comes in.
TEST_P(Refusal, ABadFileIsRefusedByNameAndTheOthersComeIn) {
    const BadFile& bad = GetParam();
    const std::filesystem::path folder = dir / "mixed";
    std::filesystem::create_directory(folder);
    std::filesystem::copy_file(exported("gpx"), folder / "good.gpx");
    const std::filesystem::path path = folder / bad.name;
    const std::string name = bad.name;
    if (name == "fifo.gpx") {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    } else if (name == "loop.gpx") {
        std::filesystem::create_symlink(folder / "loop2.gpx", path);
        std::filesystem::create_symlink(path, folder / "loop2.gpx");
    } else if (name == "huge.fit") {
        Write(path, "");
        std::filesystem::resize_file(path, kMaxImportBytes + 1);  // sparse: nothing written
    } else if (name == "crc.fit") {
        std::string fit = FitBytes(run, points, laps, kTokyo);
        fit.back() ^= 0x5a;
        Write(path, fit);
    } else {
        Write(path, bad.bytes);
    }
    std::vector<std::string> problems;
    RunImporter importer(into, kTokyo);
    const ImportTally t = ImportFiles(importer, ImportableFiles({folder}, problems));
    EXPECT_EQ(t.imported, 1);
    EXPECT_GE(t.refused, 1);
    ASSERT_FALSE(t.refusals.empty());
    EXPECT_NE(t.refusals[0].find(bad.name), std::string::npos) << t.refusals[0];
    EXPECT_NE(t.refusals[0].find(bad.reason), std::string::npos) << t.refusals[0];
    EXPECT_EQ(runsIn(), 1);
    EXPECT_EQ(RawSql::queryInt(into, "select count(*) from TKPT;"),
              static_cast<int>(points.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Files, Refusal,
    ::testing::Values(
        BadFile{"text.gpx", "just text", "XML"},
        BadFile{"cut.gpx", Gpx(Trkpt(35, 139, "2026-01-01T00:00:00Z")).substr(0, 90), "XML"},
        BadFile{"notimes.gpx", Gpx(Trkpt(35, 139, "") + Trkpt(35, 139.1, "")), "no times"},
        BadFile{"nopoints.gpx", Gpx(""), "no track points"},
        BadFile{
            "back.gpx",
            Gpx(Trkpt(35, 139, "2026-01-01T00:00:09Z") + Trkpt(35, 139, "2026-01-01T00:00:05Z") +
                Trkpt(35, 139, "2026-01-01T00:00:01Z")),
            "backwards"},
        BadFile{"globe.gpx", Gpx(Trkpt(95, 139, "2026-01-01T00:00:00Z")), "off the globe"},
        BadFile{"entity.gpx",
                "<!DOCTYPE gpx [<!ENTITY t \"2026-01-01T00:00:00Z\">]>" +
                    Gpx(Trkpt(35, 139, "&t;")).substr(21),
                "entities"},
        BadFile{"other.tcx", "<?xml version=\"1.0\"?><kml/>", "not a TCX"},
        BadFile{"junk.fit", std::string(64, '\x0e'), "FIT"}, BadFile{"crc.fit", "", "CRC"},
        BadFile{"fifo.gpx", "", "not a regular file"}, BadFile{"loop.gpx", "", "symbolic links"},
        BadFile{"huge.fit", "", "larger than"}),
    [](const auto& info) {
        std::string n = info.param.name;
        return n.substr(0, n.find('.'));
    });

}  // namespace
}  // namespace dorvath::test
