// Writing one run as a FIT activity file: little-endian messages in the order a watch
// writes them (file_id, timer start, records, timer stop, laps, session, activity), each
// kind under a local number of its own, defined once just before its first message.
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

#include "data/atomic_file.h"
#include "data/byte_order.h"
#include "formats/fit_file.h"
#include "formats/fit_protocol.h"
#include "formats/lap_spans.h"
#include "formats/point_source.h"

namespace dorvath {
namespace {

using namespace fit;

struct Field {
    uint8_t num;
    uint8_t type;  // kEnum, kUint16, kUint32, kSint32 or kUint32z
};

size_t FieldSize(uint8_t type) {
    return type == kEnum || type == kUint8 ? 1 : type == kUint16 ? 2 : 4;
}

class MessageWriter {
  public:
    void define(uint8_t local, uint16_t global, std::initializer_list<Field> fields) {
        data_ += char(kDefinition | local);
        data_ += '\0';  // reserved
        data_ += '\0';  // little endian
        put(global, 2);
        data_ += char(fields.size());
        for (const Field& f : fields) {
            data_ += char(f.num);
            data_ += char(FieldSize(f.type));
            data_ += char(f.type);
        }
        fields_[local].assign(fields);
    }

    // A message of a defined local number: a value per field, in the definition's order.
    void write(uint8_t local, std::initializer_list<uint32_t> values) {
        data_ += char(local);
        auto value = values.begin();
        for (const Field& f : fields_[local])
            put(value == values.end() ? 0 : *value++, FieldSize(f.type));
    }

    // Header, data and CRC.
    std::string file() const {
        uint8_t header[kHeaderSize] = {uint8_t(kHeaderSize), kProtocolVersion,
                                       uint8_t(kProfileVersion & 0xFF),
                                       uint8_t(kProfileVersion >> 8)};
        PutU32(header + 4, static_cast<uint32_t>(data_.size()));
        std::copy_n(".FIT", 4, header + 8);
        const uint16_t headerCrc = Crc({reinterpret_cast<const char*>(header), kShortHeaderSize});
        header[12] = uint8_t(headerCrc & 0xFF);
        header[13] = uint8_t(headerCrc >> 8);
        std::string out(reinterpret_cast<const char*>(header), kHeaderSize);
        out += data_;
        const uint16_t crc = Crc(out);
        out += char(crc & 0xFF);
        out += char(crc >> 8);
        return out;
    }

  private:
    void put(uint32_t v, size_t size) {
        for (size_t i = 0; i < size; ++i) data_ += char((v >> (8 * i)) & 0xFF);
    }

    std::string data_;
    std::array<std::vector<Field>, 16> fields_;
};

// (value + offset) * scale rounded, or `invalid` when that is no number or does not fit below
// it: a value out of range is dropped, never wrapped round.
uint32_t Encoded(double value, double scale, double offset, uint32_t invalid) {
    const double x = std::round((value + offset) * scale);
    return x >= 0 && x < invalid ? static_cast<uint32_t>(x) : invalid;
}

uint32_t Clamped(double value, double scale, uint32_t invalid) {
    return Encoded(std::clamp(value, 0.0, (invalid - 1) / scale), scale, 0, invalid);
}

// Seconds since the FIT epoch of a stored wall-clock date, rounded to the second as the
// other exports round their UTC times.
double FitSeconds(double date, int offset) {
    const double utc = date - offset / 1440.0;
    const double day = std::floor(utc);
    return (day - kOleUnixEpoch) * 86400 + std::round((utc - day) * 86400) - kFitEpochUnix;
}

uint32_t FitTime(double seconds) { return Encoded(seconds, 1, 0, kInvalidU32); }

uint32_t Semicircles(double degrees) {
    double s = std::round(degrees / kDegreesPerSemicircle);
    if (s == 2147483648.0) s = -s;  // 180 degrees east is 180 west
    if (!(s >= -2147483648.0 && s < kInvalidS32)) return uint32_t(kInvalidS32);
    return static_cast<uint32_t>(static_cast<int32_t>(s));
}

// Local numbers of the kinds of message written.
enum : uint8_t {
    kFileIdLocal,
    kEventLocal,
    kRecordLocal,
    kLapLocal,
    kSessionLocal,
    kActivityLocal
};

}  // namespace

std::string FitBytes(const Track& run, const std::vector<TrackPoint>& points,
                     const std::vector<Lap>& laps, int utcOffsetMinutes) {
    const auto seconds = [&](double date) { return FitSeconds(date, utcOffsetMinutes); };
    // The session holds every point, even one stamped before the run's start, so that a
    // reader placing records by the session's times finds them all.
    double start = seconds(run.stime);
    double end = start + std::max(0, run.elapsed);
    for (const TrackPoint& p : points) {
        start = std::min(start, seconds(p.time));
        end = std::max(end, seconds(p.time));
    }
    const double first = points.empty() ? start : seconds(points.front().time);
    const double last = points.empty() ? end : seconds(points.back().time);

    MessageWriter w;
    w.define(kFileIdLocal, kFileIdMesg,
             {{kFileType, kEnum},
              {kManufacturer, kUint16},
              {kProduct, kUint16},
              {kSerialNumber, kUint32z},
              {kTimeCreated, kUint32}});
    // Product 0 and serial number 1: a development build has neither of its own.
    w.write(kFileIdLocal, {kFileActivity, kManufacturerDevelopment, 0, 1, FitTime(start)});

    w.define(kEventLocal, kEventMesg,
             {{kTimestamp, kUint32}, {kEvent, kEnum}, {kEventType, kEnum}});
    w.write(kEventLocal, {FitTime(first), kEventTimer, kEventStart});

    if (!points.empty())
        w.define(kRecordLocal, kRecordMesg,
                 {{kTimestamp, kUint32},
                  {kPositionLat, kSint32},
                  {kPositionLong, kSint32},
                  {kDistance, kUint32},
                  {kSpeed, kUint16},
                  {kAltitude, kUint16}});
    for (const TrackPoint& p : points)
        w.write(kRecordLocal, {FitTime(seconds(p.time)), Semicircles(p.lat), Semicircles(p.lng),
                               Clamped(p.dist - points.front().dist, kDistanceScale, kInvalidU32),
                               Encoded(p.speed / 3.6, kSpeedScale, 0, kInvalidU16),
                               Encoded(p.atli, kAltitudeScale, kAltitudeOffset, kInvalidU16)});
    w.write(kEventLocal, {FitTime(last), kEventTimer, kEventStopAll});

    const std::vector<LapSpan> spans = LapSpans(run, points, laps);
    w.define(kLapLocal, kLapMesg,
             {{kMessageIndex, kUint16},
              {kTimestamp, kUint32},
              {kEvent, kEnum},
              {kEventType, kEnum},
              {kStartTime, kUint32},
              {kTotalElapsedTime, kUint32},
              {kTotalTimerTime, kUint32},
              {kTotalDistance, kUint32},
              {kTotalCalories, kUint16},
              {kLapSport, kEnum}});
    for (size_t i = 0; i < spans.size(); ++i) {
        const LapSpan& l = spans[i];
        const double lapStart = seconds(l.startTime);
        const uint32_t lapTime = Clamped(l.seconds, kTimeScale, kInvalidU32);
        w.write(kLapLocal,
                {Clamped(double(i), 1, kInvalidU16), FitTime(lapStart + std::max(0, l.seconds)),
                 kEventLap, kEventStop, FitTime(lapStart), lapTime, lapTime,
                 Clamped(l.metres, kDistanceScale, kInvalidU32), Clamped(l.kcal, 1, kInvalidU16),
                 kSportRunning});
    }

    const uint32_t runTime = Clamped(run.elapsed, kTimeScale, kInvalidU32);
    w.define(kSessionLocal, kSessionMesg,
             {{kMessageIndex, kUint16},
              {kTimestamp, kUint32},
              {kEvent, kEnum},
              {kEventType, kEnum},
              {kStartTime, kUint32},
              {kSessionSport, kEnum},
              {kSubSport, kEnum},
              {kTotalElapsedTime, kUint32},
              {kTotalTimerTime, kUint32},
              {kTotalDistance, kUint32},
              {kTotalCalories, kUint16},
              {kAvgSpeed, kUint16},
              {kFirstLapIndex, kUint16},
              {kNumLaps, kUint16}});
    w.write(
        kSessionLocal,
        {0, FitTime(end), kEventSession, kEventStop, FitTime(start), kSportRunning, 0, runTime,
         runTime, Clamped(run.dist, kDistanceScale, kInvalidU32), Clamped(run.kcal, 1, kInvalidU16),
         Encoded(run.pace / 3.6, kSpeedScale, 0, kInvalidU16), 0,
         Clamped(double(spans.size()), 1, kInvalidU16)});

    w.define(kActivityLocal, kActivityMesg,
             {{kTimestamp, kUint32},
              {kActivityTimerTime, kUint32},
              {kNumSessions, kUint16},
              {kActivityType, kEnum},
              {kActivityEvent, kEnum},
              {kActivityEventType, kEnum},
              {kLocalTimestamp, kUint32}});
    w.write(kActivityLocal, {FitTime(end), runTime, 1, kActivityManual, kEventActivity, kEventStop,
                             FitTime(end + utcOffsetMinutes * 60.0)});
    return w.file();
}

ExportResult ExportFit(const ExportRequest& request, TrackDatabase& db, int utcOffsetMinutes) {
    const auto run = ReadRunPointsAndLaps(request.track, db);
    DORVATH_TRY(run);
    return WriteFileAtomically(request.path,
                               FitBytes(request.track, run->points, run->laps, utcOffsetMinutes));
}

}  // namespace dorvath
