// Runs coming in from other programs' files: the GPX and FIT readers of a 100,000-point run
// against storing the same run (storeTrack), the whole import of it from GPX and FIT
// against the same run coming in from a track file, and a folder of ten years of runs
// (3,650 GPX files) with its runs per second.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "../../tests/formats/sample_runs.h"
#include "bench_database.h"
#include "formats/fit_file.h"
#include "formats/gpx_file.h"
#include "formats/run_import.h"
#include "formats/track_file.h"
#include "ratio_reporter.h"

using namespace dorvath;

namespace {

constexpr int kPoints = 100000;
constexpr int kFolderRuns = 3650;
constexpr int kFolderPoints = 600;  // ten-minute runs keep the folder within a few minutes

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Fixture : bench::BenchDatabase {
    Track run;
    std::vector<TrackPoint> points;
    std::string gpx, fit;

    Fixture() {
        points = test::GeneratedPoints(kPoints, 3);
        run = test::SampleTrack(points);
        std::vector<TrackPoint> copy = points;
        std::vector<Lap> laps = bench::EvenLaps(10, kPoints, kPoints / 10);
        db.storeTrack(run, copy, laps);
        if (!ExportGpx({dir / "run.gpx", run}, db, 0) ||
            !ExportFit({dir / "run.fit", run}, db, 0) || !SaveTrackFile(dir / "run.trk", {run}, db))
            std::fprintf(stderr, "the files could not be written\n");
        gpx = ReadAll(dir / "run.gpx");
        fit = ReadAll(dir / "run.fit");
        std::filesystem::create_directory(dir / "years");
        for (int i = 0; i < kFolderRuns; ++i) {
            std::vector<TrackPoint> p = test::GeneratedPoints(kFolderPoints, 100 + i, 42000.25 + i);
            char name[32];
            std::snprintf(name, sizeof name, "run%04d.gpx", i);
            std::ofstream(dir / "years" / name, std::ios::binary) << GpxText(p, 0);
        }
    }
};

Fixture& F() {
    static Fixture f;
    return f;
}

void PointRate(benchmark::State& state, int points) {
    state.counters["points/s"] =
        benchmark::Counter(points, benchmark::Counter::kIsIterationInvariantRate);
}

template <FileRuns (*Read)(const std::string&)>
void Reader(benchmark::State& state, const std::string& bytes) {
    for (auto _ : state) {
        FileRuns runs = Read(bytes);
        if (!runs || runs->size() != 1 || (*runs)[0].points.size() != kPoints)
            state.SkipWithError("the file was not read whole");
    }
    PointRate(state, kPoints);
}
void GpxRead(benchmark::State& state) { Reader<ReadGpx>(state, F().gpx); }
void FitRead(benchmark::State& state) { Reader<ReadFit>(state, F().fit); }

// What every import ends in: the run stored from memory.
void StoreTrackBaseline(benchmark::State& state) {
    Fixture& f = F();
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<bench::FreshDb>(f.dir / "import.db");
        std::vector<TrackPoint> pts = f.points;
        std::vector<Lap> laps;
        Track t = f.run;
        state.ResumeTiming();
        fresh->db.storeTrack(t, pts, laps);
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
    PointRate(state, kPoints);
}

void ImportInto(benchmark::State& state, const char* file) {
    Fixture& f = F();
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<bench::FreshDb>(f.dir / "import.db");
        state.ResumeTiming();
        if (std::string(file) == "run.trk") {
            if (ImportResult r = OpenTrackFile(f.dir / file, fresh->db); r->imported != 1)
                state.SkipWithError(r.reason.c_str());
        } else {
            RunImporter importer(fresh->db, 0);
            if (FileImport r = importer.importFile(f.dir / file); r.imported != 1)
                state.SkipWithError(r.refusal.c_str());
        }
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
    PointRate(state, kPoints);
}
void GpxImport(benchmark::State& state) { ImportInto(state, "run.gpx"); }
void FitImport(benchmark::State& state) { ImportInto(state, "run.fit"); }
void TrackFileImport(benchmark::State& state) { ImportInto(state, "run.trk"); }

void TenYearFolder(benchmark::State& state) {
    Fixture& f = F();
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<bench::FreshDb>(f.dir / "import.db");
        state.ResumeTiming();
        std::vector<std::string> problems;
        RunImporter importer(fresh->db, 0);
        ImportTally t = ImportFiles(importer, ImportableFiles({f.dir / "years"}, problems));
        if (t.imported != kFolderRuns) state.SkipWithError("not every run came in");
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
    state.counters["runs/s"] =
        benchmark::Counter(kFolderRuns, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(GpxRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(FitRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(StoreTrackBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(GpxImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(FitImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(TrackFileImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(TenYearFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    dorvath::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("GPX reading against storing the run", "GpxRead", "StoreTrackBaseline",
                        "well under 1");
    reporter.printRatio("FIT reading against storing the run", "FitRead", "StoreTrackBaseline",
                        "well under 1");
    reporter.printRatio("GPX import against the track file's", "GpxImport", "TrackFileImport",
                        "<= 2.5");
    reporter.printRatio("FIT import against the track file's", "FitImport", "TrackFileImport",
                        "<= 2.5");
    if (double s = reporter.seconds("TenYearFolder"); s > 0)
        std::printf("a folder of %d GPX runs: %.0f runs/s\n", kFolderRuns, kFolderRuns / s);
    benchmark::Shutdown();
    return 0;
}
