// A tool's outline about its axis as its record gives it (host/api_tools.h, tool_profile_of): what the tools'
// reach holds against the part and what the NC listing describes. Angles in the record are in degrees: the
// full point angle of centre drills, spot drills, drills and countersinks (types 1, 2, 3, 9), the flank's angle
// to the axis of chamfer and conical mills (12, 17).
#include <algorithm>
#include <cmath>

#include "host/api.h"

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180;
constexpr double kDrillPointAngle = 118;   // degrees, for a drill whose record gives none

struct OUTLINE {
    tool_profile& p;
    double radius() const { return p.count > 0 ? p.pieces[p.count - 1].radius : p.tipRadius; }
    double height() const { return p.count > 0 ? p.pieces[p.count - 1].height : 0; }
    void add(double height, double radius, bool corner = false) {
        if (p.count < kToolProfilePieces) p.pieces[p.count++] = {height, radius, static_cast<std::uint8_t>(corner)};
    }
};

}  // namespace

int tool_profile_of(const tp_tool* tool, tool_profile* profile) {
    if (!tool || !profile) return 0;
    *profile = tool_profile();
    const tp_tool& t = *tool;
    for (const double v : {t.diameter, t.cornerRadius, t.angle, t.shapeValue, t.fluteLength, t.secondDiameter})
        if (!std::isfinite(v)) return 0;
    if (!(t.diameter > 0)) return 0;
    const double R = t.diameter / 2;
    OUTLINE o{*profile};
    profile->tipRadius = R;
    switch (t.type) {
    case 1: case 2: case 3: case 9: {
        const double angle = t.angle > 0 && t.angle < 180 ? t.angle : t.type == 3 ? kDrillPointAngle : 0;
        if (angle > 0) {
            profile->tipRadius = 0;
            o.add(R / std::tan(angle / 2 * kDegree), R);
        }
        break;
    }
    case 11: case 16: case 14: case 19: {
        const bool ball = t.type == 11 || t.type == 16;
        const double corner = t.cornerRadius > 0 ? std::min(t.cornerRadius, R) : ball ? R : 0;
        if (corner > 0) {
            profile->tipRadius = R - corner;
            o.add(corner, R, true);
        }
        break;
    }
    case 12: {
        const double tip = std::clamp(t.shapeValue / 2, 0.0, R);
        if (t.angle > 0 && t.angle < 90 && tip < R) {
            profile->tipRadius = tip;
            o.add((R - tip) / std::tan(t.angle * kDegree), R);
        }
        break;
    }
    case 17:
        if (t.angle > 0 && t.angle < 90 && t.fluteLength > 0)
            o.add(t.fluteLength, R + t.fluteLength * std::tan(t.angle * kDegree));
        break;
    default: break;
    }
    // The cutting part up its flutes, then the shank.
    if (t.fluteLength > o.height()) o.add(t.fluteLength, o.radius());
    if (t.secondDiameter > 0 && t.secondDiameter / 2 != o.radius()) o.add(o.height(), t.secondDiameter / 2);
    return 1;
}
