#pragma once
// The units a runner's numbers are shown in: each constant written once.
namespace dorvath {

inline constexpr double kKilometre = 1000, kMile = 1609.344;
// The views convert distances to miles as the watch's software does: 3.28 feet a metre,
// 5280 feet a mile. Altitudes in feet use the exact foot, speeds the exact mile.
inline constexpr double kViewFeetPerMetre = 3.28, kFeetPerMile = 5280;
inline constexpr double kMetresPerFoot = 0.3048;
inline constexpr double kMilesPerKilometre = 0.621371192;

// unit_system 1 is imperial; every other value keeps kilometres.
constexpr bool IsImperial(int unitSystem) { return unitSystem == 1; }

// A distance in the views' unit as a plain number: miles when imperial, else kilometres.
constexpr double DistanceInUnits(double metres, int unitSystem) {
    return IsImperial(unitSystem) ? metres * kViewFeetPerMetre / kFeetPerMile : metres / kKilometre;
}

// The unit a runner's splits and paces are in: kilometres, or miles with imperial units.
struct PaceUnit {
    double metres;
    const char* name;  // "km", "mi"
};
inline constexpr PaceUnit kPerKilometre{kKilometre, "km"}, kPerMile{kMile, "mi"};
constexpr PaceUnit PaceUnitOf(int unitSystem) {
    return IsImperial(unitSystem) ? kPerMile : kPerKilometre;
}

}  // namespace dorvath
