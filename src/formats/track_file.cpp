#include "formats/track_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "data/atomic_file.h"
#include "data/byte_order.h"
#include "data/c_format.h"
#include "data/storable.h"
#include "formats/file_bytes.h"

namespace dorvath {
namespace {

// ---- Reading a file ----

class FileTrackSource : public TrackFileSource {
  public:
    FileTrackSource(std::FILE* f, uint64_t size) : file_(f), size_(size), left_(size) {}
    size_t read(void* out, size_t size) override {
        size_t n = std::fread(out, 1, size, file_);
        left_ -= std::min<uint64_t>(left_, n);
        return n;
    }
    uint64_t remaining() const override { return left_; }
    bool seek(uint64_t offset) override {
        if (offset > size_ || ::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0)
            return false;
        left_ = size_ - offset;
        return true;
    }

  private:
    std::FILE* file_;
    uint64_t size_;
    uint64_t left_;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

constexpr size_t kPointsPerRead = 4096;

}  // namespace

// ---- Records ----

// Where each field of a record lies.
template <class T, class F>
void TrackFields(T& t, F&& f) {
    f(0, t.objid), f(8, t.stime), f(16, t.etime), f(24, t.numofpt), f(28, t.elapsed), f(32, t.dist),
        f(40, t.pace), f(48, t.kcal);
}
template <class P, class F>
void PointFields(P& p, F&& f) {
    f(0, p.objid), f(4, p.tkid), f(8, p.sindex), f(16, p.time), f(24, p.lat), f(32, p.lng),
        f(40, p.dist), f(48, p.speed), f(56, p.kcal), f(64, p.pace), f(72, p.atli);
}
template <class L, class F>
void LapFields(L& l, F&& f) {
    f(0, l.time), f(4, l.dist), f(8, l.kcal), f(12, l.pace), f(16, l.si), f(20, l.ei);
}

void EncodeTrackRecord(const Track& t, uint8_t out[kTrackRecordSize]) {
    std::memset(out, 0, kTrackRecordSize);
    TrackFields(t, FieldWriter{out});
}

Track DecodeTrackRecord(const uint8_t in[kTrackRecordSize]) {
    Track t;
    TrackFields(t, FieldReader{in});
    return t;
}

void EncodePointRecord(const TrackPoint& p, uint8_t out[kPointRecordSize]) {
    std::memset(out, 0, kPointRecordSize);
    PointFields(p, FieldWriter{out});
}

TrackPoint DecodePointRecord(const uint8_t in[kPointRecordSize]) {
    TrackPoint p;
    PointFields(p, FieldReader{in});
    return p;
}

void EncodeLapRecord(const Lap& l, uint8_t out[kLapRecordSize]) { LapFields(l, FieldWriter{out}); }

Lap DecodeLapRecord(const uint8_t in[kLapRecordSize]) {
    Lap l;
    LapFields(l, FieldReader{in});
    return l;
}

// ---- Saving ----

void WriteTrackRecord(const Track& track, AtomicFile& file, TrackDatabase& db) {
    std::vector<TrackPoint> points = db.trackPoints(track.objid);
    Track record = track;
    record.numofpt = static_cast<int32_t>(points.size());
    uint8_t buf[kPointRecordSize];
    EncodeTrackRecord(record, buf);
    file.write(buf, kTrackRecordSize);
    for (const TrackPoint& p : points) {
        EncodePointRecord(p, buf);
        file.write(buf, kPointRecordSize);
    }
}

SaveResult SaveTrackFile(const std::filesystem::path& path, const std::vector<Track>& tracks,
                         TrackDatabase& db) {
    AtomicFile file(path);
    if (!file.open()) return SaveResult::failure(file.error());
    uint8_t count[4];
    PutU32(count, static_cast<uint32_t>(tracks.size()));
    file.write(count, sizeof count);
    try {
        for (const Track& t : tracks) {
            WriteTrackRecord(t, file, db);
            if (file.failed()) break;
        }
        // Without laps the file stays as a reader of the run blocks alone would write it.
        std::vector<std::vector<Lap>> laps;
        bool any = false;
        for (const Track& t : tracks) any |= !laps.emplace_back(db.trackLaps(t.objid)).empty();
        if (any) {
            file.write(kLapSectionMagic, 8);
            file.write(count, sizeof count);
            uint8_t buf[kLapRecordSize];
            for (const std::vector<Lap>& ofRun : laps) {
                PutU32(buf, static_cast<uint32_t>(ofRun.size()));
                file.write(buf, 4);
                for (const Lap& l : ofRun) {
                    EncodeLapRecord(l, buf);
                    file.write(buf, kLapRecordSize);
                }
            }
        }
    } catch (const CppSQLite3Exception& e) {
        // The temporary file goes with `file`.
        return SaveResult::failure(std::string("cannot read the runs: ") + e.what());
    }
    if (!file.commit()) return SaveResult::failure(file.error());
    return SaveResult::success({static_cast<int>(tracks.size())});
}

// ---- Importing ----

size_t MemoryTrackSource::read(void* out, size_t size) {
    size_t n = std::min(size, size_ - pos_);
    if (n > 0) std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return n;
}

bool MemoryTrackSource::seek(uint64_t offset) {
    if (offset > size_) return false;
    pos_ = static_cast<size_t>(offset);
    return true;
}

BlockResult ImportTrackRecord(TrackFileSource& source, TrackDatabase& db, std::vector<Lap> laps,
                              const KeepRun& keep) {
    auto broken = [](std::string why) {
        return BlockResult::failure(std::move(why), {BlockRead::End::Broken});
    };
    uint8_t head[kTrackRecordSize];
    size_t got = source.read(head, kTrackRecordSize);
    if (got < kTrackRecordSize)
        return broken(
            CFormat("the file ends inside its run record (%u of %u bytes)", got, kTrackRecordSize));
    Track track = DecodeTrackRecord(head);
    if (track.numofpt < 0) return broken(CFormat("its point count %d is negative", track.numofpt));
    const uint64_t room = source.remaining() / kPointRecordSize;
    if (static_cast<uint64_t>(track.numofpt) > room)
        return broken(CFormat("it claims %d points but the %u bytes left hold at most %u",
                              track.numofpt, source.remaining(), room));

    // The count is now bounded by the file's size, so allocating for it is safe.
    std::vector<TrackPoint> points;
    points.reserve(static_cast<size_t>(track.numofpt));
    std::vector<uint8_t> chunk(std::min<size_t>(track.numofpt, kPointsPerRead) * kPointRecordSize);
    for (size_t done = 0; done < static_cast<size_t>(track.numofpt);) {
        size_t n = std::min(static_cast<size_t>(track.numofpt) - done, kPointsPerRead);
        size_t bytes = source.read(chunk.data(), n * kPointRecordSize);
        if (bytes < n * kPointRecordSize)
            return broken(CFormat("the file ends inside point %u of %d",
                                  done + bytes / kPointRecordSize + 1, track.numofpt));
        for (size_t i = 0; i < n; ++i)
            points.push_back(DecodePointRecord(&chunk[i * kPointRecordSize]));
        done += n;
    }
    // Read whole: a refusal of its values leaves the file at the next block.
    if (const Result<> usable = CheckStorable(track, points, laps); !usable)
        return BlockResult::failure(usable.reason, {BlockRead::End::Refused});
    try {
        if (keep && !keep(track, points, laps))
            return BlockResult::success({BlockRead::End::Skipped});
        if (!keep) db.storeTrack(track, points, laps);
    } catch (const CppSQLite3Exception& e) {
        return broken(std::string("the database refused it: ") + e.what());
    }
    return BlockResult::success({BlockRead::End::Stored});
}

namespace {

// The laps of every run, from the section after the last run block when it is there and
// whole; none otherwise, with `note` saying what was passed over. Leaves the source at
// `from`, the first run block; false when it cannot go back there.
bool ReadLaps(TrackFileSource& source, uint64_t size, uint64_t from, uint32_t count,
              std::vector<std::vector<Lap>>& laps, std::string& note) {
    auto offset = [&] { return size - source.remaining(); };
    bool blocksWhole = true;
    for (uint32_t i = 0; i < count && blocksWhole; ++i) {
        uint8_t head[kTrackRecordSize];
        const int32_t n =
            source.read(head, kTrackRecordSize) == kTrackRecordSize ? GetI32(head + 24) : -1;
        blocksWhole = n >= 0 && static_cast<uint64_t>(n) <= source.remaining() / kPointRecordSize &&
                      source.seek(offset() + static_cast<uint64_t>(n) * kPointRecordSize);
    }
    if (blocksWhole && source.remaining() > 0) {
        const uint64_t after = source.remaining();
        char magic[8];
        uint8_t word[4];
        bool whole = source.read(magic, 8) == 8 && std::memcmp(magic, kLapSectionMagic, 8) == 0;
        if (!whole) {
            note = CFormat("%u bytes after the last run were ignored", after);
        } else if (source.read(word, 4) == 4 && GetU32(word) == count) {
            laps.resize(count);
            for (uint32_t i = 0; i < count && whole; ++i) {
                whole = source.read(word, 4) == 4 &&
                        GetU32(word) <= source.remaining() / kLapRecordSize;
                for (uint32_t k = 0; whole && k < GetU32(word); ++k) {
                    uint8_t rec[kLapRecordSize];
                    whole = source.read(rec, kLapRecordSize) == kLapRecordSize;
                    laps[i].push_back(DecodeLapRecord(rec));
                }
            }
            whole = whole && source.remaining() == 0;
        } else {
            whole = false;
        }
        if (!whole) {
            laps.clear();
            if (note.empty())
                note = "the laps after the runs are incomplete: the runs come in without laps";
        }
    }
    return source.seek(from);
}

}  // namespace

ImportResult ImportTrackData(TrackFileSource& source, TrackDatabase& db, const KeepRun& keep) {
    TrackImport done;
    done.opened = true;
    const uint64_t size = source.remaining();
    if (size == 0) return ImportResult::failure("the file is empty", done);
    uint8_t head[4];
    if (size < sizeof head || source.read(head, sizeof head) < sizeof head)
        return ImportResult::failure(
            CFormat("the file is too short for a track file (%u bytes)", size), done);
    const uint32_t count = GetU32(head);
    std::vector<std::vector<Lap>> laps;
    if (!ReadLaps(source, size, sizeof head, count, laps, done.note))
        return ImportResult::failure("the file cannot be read again from its first run", done);
    std::vector<std::string> refusals;
    for (uint32_t i = 0; i < count; ++i) {
        const BlockResult block = ImportTrackRecord(
            source, db, i < laps.size() ? std::move(laps[i]) : std::vector<Lap>{}, keep);
        if (block) {
            ++(block->end == BlockRead::End::Skipped ? done.skipped : done.imported);
            continue;
        }
        refusals.push_back(CFormat("run %u of %u: %s", i + 1, count, block.reason));
        if (block->end == BlockRead::End::Refused) {
            ++done.refused;
            continue;
        }
        done.refused += count - i;
        break;
    }
    if (refusals.empty()) return ImportResult::success(done);
    std::string why = refusals[0];
    for (size_t k = 1; k < std::min<size_t>(refusals.size(), 3); ++k) why += "; " + refusals[k];
    if (refusals.size() > 3) why += CFormat("; and %u more", refusals.size() - 3);
    return ImportResult::failure(why, done);
}

ImportResult OpenTrackFile(const std::filesystem::path& path, TrackDatabase& db) {
    const Result<OpenedFile> opened = OpenRegularFile(path);
    if (!opened) return ImportResult::failure(opened.reason);
    std::unique_ptr<std::FILE, FileCloser> f(::fdopen(opened->fd, "rb"));
    if (!f) {
        const int err = errno;
        ::close(opened->fd);
        return ImportResult::failure(
            CFormat("cannot open %s: %s", path.string(), std::strerror(err)));
    }
    FileTrackSource source(f.get(), opened->size);
    return ImportTrackData(source, db);
}

}  // namespace dorvath
