#pragma once
// A run as another program's file holds it: UTC times, positions and whatever else the
// file has, before it becomes a run of ours. Every reader fills this shape; one function
// turns it into the stored records, so the rules for what a file lacks live in one place.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/result.h"
#include "data/track.h"

namespace dorvath {

inline constexpr double kFitEpochUnix = 631065600.0;  // 1989-12-31 00:00 UTC

struct FilePoint {
    double utc = 0;  // seconds since 1970-01-01 UTC, fractions allowed
    bool hasPosition = false;
    double lat = 0, lng = 0;       // degrees
    std::optional<double> metres;  // from the start of the run
    std::optional<double> metresPerSecond;
    std::optional<double> altitude;  // metres
};

struct FileLap {
    double startUtc = 0;
    // Index into the run's points of the lap's first point; the lap runs to the next
    // lap's first point (the last to the end).
    size_t firstPoint = 0;
    std::optional<double> seconds, metres;
    std::optional<int> kcal;
};

struct FileRun {
    std::optional<double> startUtc;  // the file's own start, when it says one
    std::vector<FilePoint> points;
    std::vector<FileLap> laps;
    std::optional<double> seconds, metres, metresPerSecond;  // the file's totals
    std::optional<int> kcal;
};

// What a reader makes of one file's bytes: its runs, or why none can be taken.
using FileRuns = Result<std::vector<FileRun>>;

// The records of a run of ours: wall-clock dates in the zone `utcOffsetMinutes` east of
// UTC, points without a position left out, distance and speed from the points where the
// file has none, laps by point position. Fails when the run has no usable point or its
// times run backwards.
struct StoredRun {
    Track track;
    std::vector<TrackPoint> points;
    std::vector<Lap> laps;
    double firstPointTime = 0;  // wall-clock, for knowing the run again
};
Result<StoredRun> ToStoredRun(const FileRun& run, int utcOffsetMinutes);

// Seconds since 1970 UTC of a stored wall-clock date, and back.
double UtcSeconds(double date, int utcOffsetMinutes);
double WallClockDate(double utcSeconds, int utcOffsetMinutes);

}  // namespace dorvath
