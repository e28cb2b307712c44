// A tool's outline about its axis: drawn from its measures (tool_outline_of), as the tool against a hole's half
// section takes it, and the profile of revolution its record gives (tool_profile_of), which the tools' reach
// holds against the part and the NC listing describes, read off that one drawing. Angles in the record are in
// degrees: the full point angle of centre drills, spot drills, drills, countersinks and the other pointed
// tools, the flank's angle to the axis of chamfer and conical mills (12, 17).
#include <algorithm>
#include <cmath>

#include "host/api.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180;
constexpr double kDrillPointAngle = 118;                   // degrees, for a drill whose record gives none
constexpr double kConcaveSweep = 1.5184364492350662;       // 87 degrees: the round stops short of the flat end

struct DRAWING {
    tool_outline& out;
    void line(double x1, double z1, double x2, double z2) {
        if (out.count >= kToolOutlineSegments) return;
        tool_outline_segment& s = out.segments[out.count++];
        s = {};
        s.x1 = x1, s.z1 = z1, s.x2 = x2, s.z2 = z2;
    }
    void arc(double cx, double cz, double radius, double start, double sweep) {
        if (out.count >= kToolOutlineSegments) return;
        tool_outline_segment& s = out.segments[out.count++];
        s = {};
        s.arc = 1;
        s.cx = cx, s.cz = cz, s.radius = radius, s.start = start, s.sweep = sweep;
        s.x1 = cx + radius * std::cos(start), s.z1 = cz + radius * std::sin(start);
        s.x2 = cx + radius * std::cos(start + sweep), s.z2 = cz + radius * std::sin(start + sweep);
    }
};

struct PROFILE {
    tool_profile& p;
    double radius() const { return p.count > 0 ? p.pieces[p.count - 1].radius : p.tipRadius; }
    double height() const { return p.count > 0 ? p.pieces[p.count - 1].height : 0; }
    void add(double height, double radius, std::uint8_t corner = kToolProfileLine) {
        if (p.count < kToolProfilePieces) p.pieces[p.count++] = {height, radius, corner};
    }
};

// The half angle the record gives the tool's point or flank, in radians: none (0) where it makes neither.
double recordHalfAngle(const tp_tool& t) {
    if (t.type == 12 || t.type == 17) return t.angle > 0 && t.angle < 90 ? t.angle * kDegree : 0;
    return t.angle > 0 && t.angle < 180 ? t.angle / 2 * kDegree : 0;
}

}  // namespace

int tool_outline_of(const tool_measures* m, double contact, double length, double pointHalfAngle, tool_outline* out) {
    if (!m || !out) return 0;
    *out = tool_outline();
    const double d = m->diameter, a = m->halfAngle, r = m->cornerRadius, d2 = m->tipDiameter, h = m->taperHeight;
    const double t = contact, L = length;
    double w = m->type == 17 ? kPi / 2 : a;
    if (std::fabs(w) < 5 * kDegree) {
        switch (m->type) {
        case 1: case 2: case 9: case 12: w = 45 * kDegree; break;
        case 4: case 5: case 6: case 7: case 8: case 10: case 11: case 15: case 17: case 19: w = kPi / 2; break;
        default: w = pointHalfAngle; break;
        }
    }
    const double R = d / 2, Rp = d / 2 - t;
    DRAWING o{*out};
    switch (m->type) {
    case 1: case 2: case 9:
        o.line(R, L, R, R / std::tan(w));
        o.line(R, R / std::tan(w), 0, 0);
        break;
    case 4: case 5: case 6: case 7: case 8: case 10:
        o.line(Rp, L, Rp, 0);
        o.line(Rp, 0, 0, 0);
        break;
    case 11: case 19:
        o.line(Rp, L, Rp, r);
        o.arc(Rp - r, r, r, 0, -kPi / 2);
        o.line(Rp - r, 0, 0, 0);
        break;
    case 12: {
        const double z = (R - d2 / 2) / std::tan(w);
        o.line(R, L, R, z);
        o.line(R, z, d2 / 2, 0);
        if (d2 / 2 > t) o.line(d2 / 2, 0, 0, 0);
        break;
    }
    case 15: {
        const double Ro = d / 2 + r - t;
        const double Rb = Ro - r / std::cos(3 * kDegree) - t;
        o.line(Ro, L, Ro, 0);
        o.arc(Ro, -r, r, kPi / 2, kConcaveSweep);
        o.line(out->segments[out->count - 1].x2, out->segments[out->count - 1].z2, Rb, -r);
        o.line(Rb, -r, 0, -r);
        break;
    }
    case 17: {
        const double Rt = R + h * std::tan(a);
        o.line(Rt, h + L, Rt, h);
        o.line(Rt, h, R, 0);
        o.line(R, 0, 0, 0);
        break;
    }
    default:
        o.line(Rp, L, Rp, 0);
        o.line(Rp, 0, 0, -Rp / std::tan(w));
        break;
    }
    return 1;
}

int tool_profile_of(const tp_tool* tool, tool_profile* profile, double taperHeight) {
    if (!tool || !profile) return 0;
    *profile = tool_profile();
    const tp_tool& t = *tool;
    for (const double v :
         {t.diameter, t.cornerRadius, t.angle, t.shapeValue, t.fluteLength, t.secondDiameter, taperHeight})
        if (!std::isfinite(v)) return 0;
    if (!(t.diameter > 0)) return 0;
    const double R = t.diameter / 2;
    // A corner no wider than the tool's radius, a tip no wider than the tool: a record beyond them draws no tool.
    const tool_measures m{t.type, t.diameter, recordHalfAngle(t), std::clamp(t.cornerRadius, 0.0, R),
                          std::clamp(t.shapeValue, 0.0, t.diameter), std::max(0.0, taperHeight)};
    tool_outline o;
    if (tool_outline_of(&m, 0, 0, kDrillPointAngle / 2 * kDegree, &o) != 1 || o.count < 2) return 0;
    // From the tip up: a flat end closes the outline along the axis; the outline's first segment is its
    // straight side, which the flutes and shank below take up.
    const tool_outline_segment& last = o.segments[o.count - 1];
    const bool flatEnd = !last.arc && last.x2 == 0 && last.z1 == last.z2 && last.x1 > 0;
    const double tipZ = last.z2;
    profile->tipRadius = flatEnd ? last.x1 : 0;
    PROFILE p{*profile};
    for (int i = o.count - (flatEnd ? 2 : 1); i >= 1; --i) {
        const tool_outline_segment& s = o.segments[i];
        if (s.x1 == s.x2 && s.z1 == s.z2) continue;
        const std::uint8_t kind = !s.arc ? kToolProfileLine : s.sweep < 0 ? kToolProfileCorner : kToolProfileHollow;
        p.add(s.z1 - tipZ, s.x1, kind);
    }
    // The cutting part up its flutes, then the shank.
    if (t.fluteLength > p.height()) p.add(t.fluteLength, p.radius());
    if (t.secondDiameter > 0 && t.secondDiameter / 2 != p.radius()) p.add(p.height(), t.secondDiameter / 2);
    return 1;
}
