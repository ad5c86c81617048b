// Reading FIT files: the header and CRCs checked first, then the messages walked with the
// definitions they set up, keeping only file_id, record, lap and session; the runs are
// put together once the whole chain is read, since sessions come after their records.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "data/byte_order.h"
#include "data/c_format.h"
#include "formats/fit_file.h"
#include "formats/fit_protocol.h"

namespace dorvath {
namespace {

using namespace fit;

struct FieldDef {
    uint8_t num = 0, size = 0, type = 0;
};

struct Definition {
    bool defined = false;
    bool bigEndian = false;
    uint16_t global = 0;
    std::vector<FieldDef> fields;
    size_t size = 0;  // of a data message, developer fields included
};

// The fields of one data message that hold a valid number (first element of an array).
class Values {
  public:
    void clear() { items_.clear(); }
    void set(uint8_t num, double v) { items_.emplace_back(num, v); }
    std::optional<double> get(uint8_t num) const {
        for (const auto& [n, v] : items_)
            if (n == num) return v;
        return std::nullopt;
    }
    // The first of two fields present: the enhanced one where a file has both.
    std::optional<double> get(uint8_t preferred, uint8_t other) const {
        if (auto v = get(preferred)) return v;
        return get(other);
    }

  private:
    std::vector<std::pair<uint8_t, double>> items_;
};

uint64_t Unsigned(const uint8_t* p, size_t size, bool bigEndian) {
    uint64_t v = 0;
    for (size_t i = 0; i < size; ++i) v = v << 8 | p[bigEndian ? i : size - 1 - i];
    return v;
}

// The number a field holds, or nothing for an invalid value, a text, bytes or a type this
// reader does not know.
std::optional<double> FieldValue(const uint8_t* p, const FieldDef& f, bool bigEndian) {
    struct Kind {
        uint8_t size;
        bool isSigned, isFloat, zeroInvalid;
    };
    static constexpr std::array<Kind, 17> kKinds{{
        {1, false, false, false},  // enum
        {1, true, false, false},   // sint8
        {1, false, false, false},  // uint8
        {2, true, false, false},   // sint16
        {2, false, false, false},  // uint16
        {4, true, false, false},   // sint32
        {4, false, false, false},  // uint32
        {0, false, false, false},  // string
        {4, false, true, false},   // float32
        {8, false, true, false},   // float64
        {1, false, false, true},   // uint8z
        {2, false, false, true},   // uint16z
        {4, false, false, true},   // uint32z
        {0, false, false, false},  // byte
        {8, true, false, false},   // sint64
        {8, false, false, false},  // uint64
        {8, false, false, true},   // uint64z
    }};
    const size_t index = f.type & 0x1F;
    if (index >= kKinds.size()) return std::nullopt;
    const Kind k = kKinds[index];
    if (k.size == 0 || f.size < k.size || f.size % k.size != 0) return std::nullopt;
    const uint64_t raw = Unsigned(p, k.size, bigEndian);
    const unsigned bits = 8u * k.size;
    const uint64_t allOnes = bits == 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
    const uint64_t sign = uint64_t(1) << (bits - 1);
    if (k.zeroInvalid) return raw == 0 ? std::nullopt : std::optional<double>(double(raw));
    if (k.isSigned) {
        if (raw == sign - 1) return std::nullopt;
        // Two's complement without a signed shift or a signed overflow.
        return (raw & sign) ? -double((~raw & allOnes) + 1) : double(raw);
    }
    if (raw == allOnes) return std::nullopt;
    if (k.isFloat) {
        const double v = k.size == 4 ? double(std::bit_cast<float>(static_cast<uint32_t>(raw)))
                                     : std::bit_cast<double>(raw);
        if (!std::isfinite(v)) return std::nullopt;
        return v;
    }
    return double(raw);
}

struct Session {
    double start = -std::numeric_limits<double>::infinity();
    double end = std::numeric_limits<double>::infinity();
    FileRun totals;  // no points or laps
};

// What the messages of a whole chain hold, in file order; times are UTC seconds.
struct Collected {
    std::optional<double> fileType;
    std::vector<FilePoint> points;
    std::vector<FileLap> laps;
    std::vector<Session> sessions;
};

double Utc(double fitTime) { return fitTime + kFitEpochUnix; }

std::optional<double> Scaled(std::optional<double> v, double scale, double offset = 0) {
    if (!v) return std::nullopt;
    return *v / scale - offset;
}

std::optional<int> Whole(std::optional<double> v) {
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*v);
}

void TakeRecord(const Values& v, Collected& out) {
    const auto time = v.get(kTimestamp);
    if (!time) return;  // a record nobody can place in time
    FilePoint p;
    p.utc = Utc(*time);
    const auto lat = v.get(kPositionLat), lng = v.get(kPositionLong);
    if (lat && lng) {
        p.lat = *lat * kDegreesPerSemicircle;
        p.lng = *lng * kDegreesPerSemicircle;
        // A field declared wider than the usual sint32 could still hold no place on Earth.
        p.hasPosition = std::fabs(p.lat) <= 90 && std::fabs(p.lng) <= 180;
    }
    p.metres = Scaled(v.get(kDistance), kDistanceScale);
    p.metresPerSecond = Scaled(v.get(kEnhancedSpeed, kSpeed), kSpeedScale);
    p.altitude = Scaled(v.get(kEnhancedAltitude, kAltitude), kAltitudeScale, kAltitudeOffset);
    out.points.push_back(p);
}

// Seconds of a lap or a session: the timer's (pauses left out) where the file says it.
std::optional<double> Seconds(const Values& v) {
    return Scaled(v.get(kTotalTimerTime, kTotalElapsedTime), kTimeScale);
}

void TakeLap(const Values& v, Collected& out) {
    const auto elapsed = Scaled(v.get(kTotalElapsedTime), kTimeScale);
    auto start = v.get(kStartTime);
    if (!start && v.get(kTimestamp)) start = *v.get(kTimestamp) - elapsed.value_or(0);
    if (!start) return;
    FileLap lap;
    lap.startUtc = Utc(*start);
    lap.seconds = Seconds(v);
    lap.metres = Scaled(v.get(kTotalDistance), kDistanceScale);
    lap.kcal = Whole(v.get(kTotalCalories));
    out.laps.push_back(lap);
}

void TakeSession(const Values& v, Collected& out) {
    Session s;
    const auto elapsed = Scaled(v.get(kTotalElapsedTime), kTimeScale);
    const auto start = v.get(kStartTime), end = v.get(kTimestamp);
    if (start)
        s.start = Utc(*start);
    else if (end && elapsed)
        s.start = Utc(*end - *elapsed);
    if (end)
        s.end = Utc(*end);
    else if (start && elapsed)
        s.end = Utc(*start + *elapsed);
    if (start) s.totals.startUtc = s.start;
    s.totals.seconds = Seconds(v);
    s.totals.metres = Scaled(v.get(kTotalDistance), kDistanceScale);
    s.totals.metresPerSecond = Scaled(v.get(kEnhancedAvgSpeed, kAvgSpeed), kSpeedScale);
    s.totals.kcal = Whole(v.get(kTotalCalories));
    out.sessions.push_back(std::move(s));
}

// The messages of one file's data, which starts at byte `base` of the bytes read, or why
// they cannot be read.
Result<> ReadMessages(const uint8_t* d, size_t size, size_t base, Collected& out) {
    std::array<Definition, 16> defs{};
    std::optional<uint32_t> lastTime;
    Values values;
    size_t pos = 0;
    while (pos < size) {
        const size_t at = base + pos;
        const uint8_t header = d[pos++];
        std::optional<uint32_t> compressedTime;
        size_t local = header & kLocalMask;
        if (header & kCompressedTime) {
            local = (header >> 5) & 0x03;
            if (!lastTime)
                return Failure{
                    CFormat("a compressed timestamp at byte %u comes before any timestamp", at)};
            const uint32_t offset = header & 0x1Fu;
            // The offset counts on from the last full time's low five bits, rolling over.
            uint32_t t = (*lastTime & ~0x1Fu) + offset;
            if (offset < (*lastTime & 0x1Fu)) t += 0x20;
            compressedTime = lastTime = t;
        } else if (header & kDefinition) {
            if (size - pos < 5)
                return Failure{CFormat("the definition at byte %u does not fit in the data", at)};
            Definition def;
            def.defined = true;
            const uint8_t arch = d[pos + 1];
            if (arch > 1)
                return Failure{CFormat("the definition at byte %u has byte order %u", at, arch)};
            def.bigEndian = arch == 1;
            def.global = static_cast<uint16_t>(Unsigned(d + pos + 2, 2, def.bigEndian));
            const size_t count = d[pos + 4];
            const bool developer = header & kDeveloperFields;
            pos += 5;
            size_t need = count * 3 + (developer ? 1 : 0);
            if (size - pos >= need && developer) need += size_t(d[pos + count * 3]) * 3;
            if (size - pos < need)
                return Failure{CFormat("the definition at byte %u does not fit in the data", at)};
            for (size_t i = 0; i < count; ++i, pos += 3) {
                def.fields.push_back({d[pos], d[pos + 1], d[pos + 2]});
                def.size += d[pos + 1];
            }
            // Developer fields are skipped: only their sizes matter here.
            const size_t devCount = developer ? d[pos++] : 0;
            for (size_t i = 0; i < devCount; ++i, pos += 3) def.size += d[pos + 1];
            defs[local] = std::move(def);
            continue;
        }
        const Definition& def = defs[local];
        if (!def.defined)
            return Failure{CFormat(
                "the message at byte %u uses local number %u, which nothing defined", at, local)};
        if (size - pos < def.size)
            return Failure{CFormat("the message at byte %u runs past the end of the data", at)};
        values.clear();
        const uint8_t* p = d + pos;
        for (const FieldDef& f : def.fields) {
            if (auto v = FieldValue(p, f, def.bigEndian)) values.set(f.num, *v);
            p += f.size;
        }
        pos += def.size;
        const auto time = values.get(kTimestamp);
        if (time && *time >= 0 && *time <= kInvalidU32)
            lastTime = static_cast<uint32_t>(*time);
        else if (compressedTime && !time)
            values.set(kTimestamp, *compressedTime);
        if (def.global == kFileIdMesg && !out.fileType)
            out.fileType = values.get(kFileType);
        else if (def.global == kRecordMesg)
            TakeRecord(values, out);
        else if (def.global == kLapMesg)
            TakeLap(values, out);
        else if (def.global == kSessionMesg)
            TakeSession(values, out);
    }
    return Result<>::success();
}

uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// One file of a chain starting at `at`, which moves past its CRC, or why not.
Result<> ReadOneFile(std::string_view bytes, size_t& at, Collected& out) {
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
    const size_t left = bytes.size() - at;
    const size_t headerSize = b[0];
    if (left < headerSize) return Failure{"the file is cut short inside its header"};
    const uint32_t dataSize = GetU32(b + 4);
    if (headerSize == kHeaderSize && GetU16(b + 12) != 0 &&
        GetU16(b + 12) != Crc({bytes.data() + at, kShortHeaderSize}))
        return Failure{"the FIT header's CRC does not match"};
    if (uint64_t(headerSize) + dataSize + 2 > left)
        return Failure{
            CFormat("the file is cut short: its header promises %u bytes after it, %u are there",
                    uint64_t(dataSize) + 2, left - headerSize)};
    const size_t crcAt = headerSize + dataSize;
    if (GetU16(b + crcAt) != Crc({bytes.data() + at, crcAt}))
        return Failure{"the FIT file's CRC does not match"};
    DORVATH_TRY(ReadMessages(b + headerSize, dataSize, at + headerSize, out));
    at += crcAt + 2;
    return Result<>::success();
}

// The points within [from, to] and the laps starting there, each lap by its first point.
FileRun RunBetween(const Collected& c, double from, double to, FileRun run) {
    for (const FilePoint& p : c.points)
        if (p.utc >= from && p.utc <= to) run.points.push_back(p);
    for (FileLap lap : c.laps) {
        if (lap.startUtc < from || lap.startUtc > to) continue;
        const auto first = std::find_if(run.points.begin(), run.points.end(),
                                        [&](const FilePoint& p) { return p.utc >= lap.startUtc; });
        lap.firstPoint = static_cast<size_t>(first - run.points.begin());
        run.laps.push_back(lap);
    }
    return run;
}

}  // namespace

bool LooksLikeFit(const std::string& head) {
    return head.size() >= kShortHeaderSize &&
           (head[0] == char(kShortHeaderSize) || head[0] == char(kHeaderSize)) &&
           head.compare(8, 4, ".FIT") == 0;
}

FileRuns ReadFit(const std::string& bytes) {
    if (!LooksLikeFit(bytes)) return FileRuns::failure("not a FIT file");
    Collected c;
    size_t at = 0;
    // Chained files follow one another; whatever trails the last one is not ours to judge.
    while (at < bytes.size() && LooksLikeFit(bytes.substr(at, kShortHeaderSize)))
        DORVATH_TRY(ReadOneFile(bytes, at, c));
    std::vector<FileRun> runs;
    const double inf = std::numeric_limits<double>::infinity();
    if (c.sessions.empty()) {
        if (c.points.empty() && c.laps.empty())
            return FileRuns::failure(
                CFormat("the FIT file (of type %d) holds no run: no session and no record",
                        Whole(c.fileType).value_or(-1)));
        runs.push_back(RunBetween(c, -inf, inf, {}));
    }
    for (const Session& s : c.sessions) runs.push_back(RunBetween(c, s.start, s.end, s.totals));
    return FileRuns::success(std::move(runs));
}

}  // namespace dorvath
