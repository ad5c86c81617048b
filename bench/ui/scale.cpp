// Ten years of runs: 3,650 runs of 3,000 points (11 million points), one a day. Each run
// query, a delete, the calendar's queries and the records tab on that database, as ratios
// against the same operation on a database holding only the one run; then the best
// efforts found again for a database from before them, `dorvath bests` and `dorvath
// stats`, and the start of `dorvath --serve` on both, to the printed address.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "bench_database.h"
#include "data/track_database.h"
#include "engine/bridge_engine.h"
#include "ratio_reporter.h"
#include "support/raw_sql.h"
#include "ui/records_page_wnd.h"

using namespace dorvath;

namespace {

constexpr int kRuns = 3650;
constexpr int kPointsPerRun = 3000;
constexpr int kLapsPerRun = 8;
constexpr int kChosen = kRuns / 2;  // the run every operation works on

double StartOf(int run) { return OleDateFromFields(2016, 1, 1, 6, 30) + run; }

int StoreRun(TrackDatabase& db, int run) {
    Track t;
    t.stime = StartOf(run);
    t.etime = t.stime + kPointsPerRun / 86400.0;
    t.numofpt = kPointsPerRun;
    t.dist = kPointsPerRun * 2.8;
    std::vector<TrackPoint> pts(kPointsPerRun);
    for (int i = 0; i < kPointsPerRun; ++i) {
        TrackPoint& p = pts[i];
        p.time = t.stime + i / 86400.0;
        p.lat = 35.68 + 0.002 * std::sin((run + i) / 300.0);
        p.lng = 139.76 + 0.002 * std::cos((run + i) / 400.0);
        p.dist = i * 2.8;
        p.speed = 10 + std::sin(i / 50.0);
        p.pace = 6;
        p.atli = 40;
    }
    // The points divide evenly among the laps.
    static_assert(kPointsPerRun % kLapsPerRun == 0);
    std::vector<Lap> laps = bench::EvenLaps(kLapsPerRun, kPointsPerRun);
    db.storeTrack(t, pts, laps);
    return t.objid;
}

struct ScaleDb : bench::BenchDatabase {
    int chosenId = 0;
    explicit ScaleDb(bool tenYears) {
        // Generating 650 MB with a sync per run would measure the disk, not the queries.
        RawSql::execute(db, "pragma synchronous=off;");
        for (int run = tenYears ? 0 : kChosen; run < (tenYears ? kRuns : kChosen + 1); ++run) {
            const int id = StoreRun(db, run);
            if (run == kChosen) chosenId = id;
        }
        RawSql::execute(db, "pragma synchronous=full;");
    }
};

ScaleDb& Db(bool big) {
    static std::unique_ptr<ScaleDb> small, large;
    auto& slot = big ? large : small;
    if (!slot) {
        std::fprintf(stderr, "generating the %s database...\n", big ? "10-year" : "one-run");
        slot = std::make_unique<ScaleDb>(big);
    }
    return *slot;
}

void Points(benchmark::State& s, bool big) {
    ScaleDb& d = Db(big);
    for (auto _ : s) {
        auto pts = d.db.trackPoints(d.chosenId);
        if (pts.size() != kPointsPerRun) s.SkipWithError("wrong point count");
    }
}

void Laps(benchmark::State& s, bool big) {
    ScaleDb& d = Db(big);
    for (auto _ : s) {
        auto laps = d.db.trackLaps(d.chosenId);
        if (laps.size() != kLapsPerRun) s.SkipWithError("wrong lap count");
    }
}

void Delete(benchmark::State& s, bool big) {
    ScaleDb& d = Db(big);
    for (auto _ : s) {
        s.PauseTiming();
        RawSql::execute(d.db, "begin transaction;");
        s.ResumeTiming();
        d.db.deleteTrack(d.chosenId);
        s.PauseTiming();
        RawSql::execute(d.db, "rollback transaction;");  // the run is back for the next round
        s.ResumeTiming();
    }
}

void Day(benchmark::State& s, bool big) {
    ScaleDb& d = Db(big);
    const double day = std::floor(StartOf(kChosen));
    for (auto _ : s) {
        auto runs = d.db.tracksOfDay(day);
        if (runs.size() != 1) s.SkipWithError("wrong run count");
    }
}

void Marks(benchmark::State& s, bool big) {
    ScaleDb& d = Db(big);
    for (auto _ : s) benchmark::DoNotOptimize(d.db.allTracks());
}

// The records tab shown: every figure read and the page's operations made into text.
void Records(benchmark::State& s, bool big) {
    ScaleDb& d = Db(big);
    EventLoop loop;
    BridgeEngine engine(loop);
    size_t bytes = 0;
    engine.setSink([&bytes](std::string text) { bytes += text.size(); });
    DeviceSettings settings;
    CRecordsPageWnd page(loop, engine, d.db, settings);
    page.today = [] { return OleDateToFields(StartOf(kRuns - 1)); };
    page.create();
    for (auto _ : s) {
        page.refresh();
        engine.flush();
    }
    // The efforts a run of the generated length covers: up to 5 km.
    const auto covered = std::count_if(
        kEffortDistances.begin(), kEffortDistances.end(),
        [](const EffortDistance& e) { return e.metres <= (kPointsPerRun - 1) * 2.8; });
    if (page.bests().size() != static_cast<size_t>(covered)) s.SkipWithError("wrong best efforts");
}

// Milliseconds from the start of `dorvath --serve` on the folder to its "Open" line.
double ServeStartMs(const std::filesystem::path& dataDir) {
    const std::string exe =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "dorvath")
            .string();
    int out[2];
    if (pipe(out) != 0) return -1;
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 2);
        execl(exe.c_str(), exe.c_str(), "--serve", "--data-dir", dataDir.c_str(), "--tile-server",
              "http://127.0.0.1:9/{z}/{x}/{y}.png", nullptr);
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[256];
    ssize_t n;
    while (text.find('\n') == std::string::npos && (n = read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(n));
    const auto t1 = std::chrono::steady_clock::now();
    close(out[0]);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (text.rfind("Open ", 0) != 0) return -1;
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// Milliseconds of a whole `dorvath ARGS --data-dir DIR` run.
double CommandMs(const std::filesystem::path& dataDir, std::vector<std::string> args) {
    const std::string exe =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "dorvath")
            .string();
    args.insert(args.begin(), {exe, "--data-dir", dataDir.string()});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

template <typename F>
double MedianOf7(F measure) {
    std::vector<double> ms;
    for (int i = 0; i < 7; ++i) ms.push_back(measure());
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

double MedianServeStartMs(const std::filesystem::path& dataDir) {
    return MedianOf7([&] { return ServeStartMs(dataDir); });
}

// A database from before the best efforts, as the first start after an upgrade finds it.
void PrintBackfill(TrackDatabase& db) {
    RawSql::execute(db, "drop table TKEFFORT;");
    const auto t0 = std::chrono::steady_clock::now();
    const int runs = db.fillMissingBests();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("best efforts found again for %d runs in %.1f s (target < 60 s)\n", runs, s);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    using Op = void (*)(benchmark::State&, bool);
    const std::pair<const char*, Op> ops[] = {{"Points", Points}, {"Laps", Laps},
                                              {"Delete", Delete}, {"Day", Day},
                                              {"Marks", Marks},   {"Records", Records}};
    for (const auto& [name, op] : ops) {
        benchmark::RegisterBenchmark((std::string("OneRun") + name).c_str(), op, false)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("TenYears") + name).c_str(), op, true)
            ->Unit(benchmark::kMicrosecond);
    }
    dorvath::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [name, op] : ops)
        reporter.printRatio(name, std::string("TenYears") + name, std::string("OneRun") + name,
                            "<= 2");
    std::printf("(Marks and Records read every run by design: every day with runs, all totals)\n");
    std::printf("records tab shown: %.1f ms on ten years (target <= 100 ms)\n",
                reporter.seconds("TenYearsRecords") * 1e3);
    PrintBackfill(Db(true).db);
    Db(false).db.close();
    Db(true).db.close();
    const double small = MedianServeStartMs(Db(false).dir);
    const double large = MedianServeStartMs(Db(true).dir);
    std::printf("serve start to address: one run %.0f ms, ten years %.0f ms (target <= 300 ms)\n",
                small, large);
    for (const std::vector<std::string>& cmd : std::vector<std::vector<std::string>>{
             {"bests"}, {"stats", "--by", "week"}, {"runs", "--day", "2020-01-01"}})
        std::printf("dorvath %s on ten years: %.0f ms (target for bests and stats <= 50 ms)\n",
                    cmd[0].c_str(), MedianOf7([&] { return CommandMs(Db(true).dir, cmd); }));
    benchmark::Shutdown();
    return 0;
}
