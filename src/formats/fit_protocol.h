#pragma once
// What the FIT reader and writer share: the CRC, the base types with their "no value" bit
// patterns, and the message and field numbers of an activity file this program uses.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dorvath::fit {

// CRC-16, reflected polynomial 0xA001, starting at 0: over the first 12 header bytes for the
// header's own CRC, over header and data for the CRC that ends the file.
inline uint16_t Crc(std::string_view bytes, uint16_t crc = 0) {
    for (const char c : bytes) {
        crc = static_cast<uint16_t>(crc ^ static_cast<unsigned char>(c));
        for (int i = 0; i < 8; ++i)
            crc = static_cast<uint16_t>((crc & 1) ? (crc >> 1) ^ 0xA001u : crc >> 1);
    }
    return crc;
}

inline constexpr size_t kShortHeaderSize = 12;  // without a header CRC
inline constexpr size_t kHeaderSize = 14;
inline constexpr uint8_t kProtocolVersion = 0x20;  // 2.0: major in the high nibble
inline constexpr uint16_t kProfileVersion = 2100;  // 21.00

// Record header bits.
inline constexpr uint8_t kCompressedTime = 0x80;  // then bits 5-6 local number, 0-4 seconds
inline constexpr uint8_t kDefinition = 0x40;
inline constexpr uint8_t kDeveloperFields = 0x20;  // in a definition header
inline constexpr uint8_t kLocalMask = 0x0F;

// Base types: the low five bits number them; bit 7 only says the type is wider than a byte.
enum BaseType : uint8_t {
    kEnum = 0x00,
    kSint8 = 0x01,
    kUint8 = 0x02,
    kSint16 = 0x83,
    kUint16 = 0x84,
    kSint32 = 0x85,
    kUint32 = 0x86,
    kString = 0x07,
    kFloat32 = 0x88,
    kFloat64 = 0x89,
    kUint8z = 0x0A,
    kUint16z = 0x8B,
    kUint32z = 0x8C,
    kByte = 0x0D,
    kSint64 = 0x8E,
    kUint64 = 0x8F,
    kUint64z = 0x90,
};

inline constexpr uint16_t kInvalidU16 = 0xFFFF;
inline constexpr uint32_t kInvalidU32 = 0xFFFFFFFF;
inline constexpr int32_t kInvalidS32 = 0x7FFFFFFF;

// Global message numbers.
inline constexpr uint16_t kFileIdMesg = 0;
inline constexpr uint16_t kSessionMesg = 18;
inline constexpr uint16_t kLapMesg = 19;
inline constexpr uint16_t kRecordMesg = 20;
inline constexpr uint16_t kEventMesg = 21;
inline constexpr uint16_t kActivityMesg = 34;

// Field numbers every message may have.
inline constexpr uint8_t kTimestamp = 253;
inline constexpr uint8_t kMessageIndex = 254;

// file_id
inline constexpr uint8_t kFileType = 0, kManufacturer = 1, kProduct = 2, kSerialNumber = 3,
                         kTimeCreated = 4;
// record
inline constexpr uint8_t kPositionLat = 0, kPositionLong = 1, kAltitude = 2, kDistance = 5,
                         kSpeed = 6, kEnhancedSpeed = 73, kEnhancedAltitude = 78;
// event, and the first two fields of lap and session
inline constexpr uint8_t kEvent = 0, kEventType = 1;
// lap and session
inline constexpr uint8_t kStartTime = 2, kTotalElapsedTime = 7, kTotalTimerTime = 8,
                         kTotalDistance = 9, kTotalCalories = 11;
inline constexpr uint8_t kLapSport = 25;
// session
inline constexpr uint8_t kSessionSport = 5, kSubSport = 6, kAvgSpeed = 14, kFirstLapIndex = 25,
                         kNumLaps = 26, kEnhancedAvgSpeed = 124;
// activity
inline constexpr uint8_t kActivityTimerTime = 0, kNumSessions = 1, kActivityType = 2,
                         kActivityEvent = 3, kActivityEventType = 4, kLocalTimestamp = 5;

// Values of the enums written.
inline constexpr uint8_t kFileActivity = 4;
inline constexpr uint16_t kManufacturerDevelopment = 255;
inline constexpr uint8_t kEventTimer = 0, kEventSession = 8, kEventLap = 9, kEventActivity = 26;
inline constexpr uint8_t kEventStart = 0, kEventStop = 1, kEventStopAll = 4;
inline constexpr uint8_t kSportRunning = 1, kActivityManual = 0;

// Scales and offsets: value on the wire = (value + offset) * scale.
inline constexpr double kAltitudeScale = 5, kAltitudeOffset = 500;
inline constexpr double kDistanceScale = 100, kSpeedScale = 1000, kTimeScale = 1000;
inline constexpr double kDegreesPerSemicircle = 180.0 / 2147483648.0;

}  // namespace dorvath::fit
