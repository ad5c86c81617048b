#pragma once
// The track file (.trk) that carries runs between installations: a 4-byte run count, then
// per run a 56-byte Track record and its 80-byte TrackPoint records, all little-endian.
// No magic number and no checksum, so the reader trusts nothing it reads: every count is
// checked against the bytes left, and a run is stored only once all of it was read.
//
// The runs' laps follow the last run block in a section of ours, which a reader of the
// blocks alone never reaches: "DVLAPS01", the run count again, then per run its lap count
// and 24-byte lap records (time, dist, kcal, pace, si, ei). It is read only when whole,
// and written only when a run has laps.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/result.h"
#include "data/track.h"
#include "data/track_database.h"

namespace dorvath {

class AtomicFile;

inline constexpr size_t kTrackRecordSize = 56;
inline constexpr size_t kPointRecordSize = 80;
inline constexpr size_t kLapRecordSize = 24;
inline constexpr char kLapSectionMagic[9] = "DVLAPS01";

void EncodeTrackRecord(const Track& t, uint8_t out[kTrackRecordSize]);
Track DecodeTrackRecord(const uint8_t in[kTrackRecordSize]);
void EncodePointRecord(const TrackPoint& p, uint8_t out[kPointRecordSize]);
TrackPoint DecodePointRecord(const uint8_t in[kPointRecordSize]);
void EncodeLapRecord(const Lap& l, uint8_t out[kLapRecordSize]);
Lap DecodeLapRecord(const uint8_t in[kLapRecordSize]);

struct SavedRuns {
    int runs = 0;  // runs written
};
using SaveResult = Result<SavedRuns>;

// Writes the run block of one run: its record, then its points as the database returns
// them. The record's numofpt is the number of points written, so that the reader reads
// back exactly the points that follow even when the stored count disagrees.
void WriteTrackRecord(const Track& track, AtomicFile& file, TrackDatabase& db);

// Writes the runs in the given order, then their laps; the file is replaced only when all
// of it was written.
SaveResult SaveTrackFile(const std::filesystem::path& path, const std::vector<Track>& tracks,
                         TrackDatabase& db);

// Where the reader takes its bytes from: a file, or memory (fuzzing).
class TrackFileSource {
  public:
    virtual ~TrackFileSource() = default;
    // Reads up to size bytes; fewer only at the end of the data or on an error.
    virtual size_t read(void* out, size_t size) = 0;
    // The bytes not yet read, as far as the source knows.
    virtual uint64_t remaining() const = 0;
    // Moves to a byte offset from the start; false when the source cannot.
    virtual bool seek(uint64_t offset) = 0;
};

class MemoryTrackSource : public TrackFileSource {
  public:
    MemoryTrackSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t read(void* out, size_t size) override;
    uint64_t remaining() const override { return size_ - pos_; }
    bool seek(uint64_t offset) override;

  private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// How one run block ended: stored, refused for its values (the block was read whole, so
// the next one can follow), or broken (the file cannot be read past it).
struct BlockRead {
    enum class End { Stored, Skipped, Refused, Broken };
    End end = End::Broken;
};
using BlockResult = Result<BlockRead>;

// Keeps a run read whole from a file: stores it and answers true, or passes it over as one
// stored already and answers false. None: every run is stored, also one already there.
using KeepRun =
    std::function<bool(Track& run, std::vector<TrackPoint>& points, std::vector<Lap>& laps)>;

// One run block: read and checked whole, then stored with `laps` in one transaction; the
// reason says why nothing of it was stored.
BlockResult ImportTrackRecord(TrackFileSource& source, TrackDatabase& db,
                              std::vector<Lap> laps = {}, const KeepRun& keep = {});

struct TrackImport {
    bool opened = false;  // false: the file could not be read at all, nothing was tried
    int imported = 0;
    int skipped = 0;  // stored already (only with a KeepRun that says so)
    // The runs of the count that were not stored: refused for their values, or beyond a
    // block that breaks the file.
    uint32_t refused = 0;
    std::string note;  // what was passed over (bytes after the runs, a cut lap section)
};
// ok only when every run of the count was stored; the reason names each refused run
// ("run 2 of 3: ...").
using ImportResult = Result<TrackImport>;

ImportResult ImportTrackData(TrackFileSource& source, TrackDatabase& db, const KeepRun& keep = {});
ImportResult OpenTrackFile(const std::filesystem::path& path, TrackDatabase& db);

}  // namespace dorvath
