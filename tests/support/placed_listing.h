// What the main job makes of a part, in the frame the part first lay in, to hold a part placed otherwise
// (turned about an axis through the origin, then moved) to what it gave as it lay: the listing's cycles and
// the holes "26_Dropped.txt" tells, their places and axes placed back. World coordinates, millimetres.
#pragma once
#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/builder/part_builder.h"
#include "host/geom/step_io.h"
#include "platform/sys/text_lines.h"
#include "support/nc_reader.h"
#include "support/temp_dir.h"

// Mirrored in the plane x = 0 when `mirrored`, turned by `angle` (radians) about `axis` through the origin,
// then moved by `shift`.
struct PLACING {
    host::Vec3 axis{0, 0, 1};
    double angle = 0;
    host::Vec3 shift{0, 0, 0};
    bool mirrored = false;

    // A direction of the placed part as it lay before.
    host::Vec3 turnedBack(const double d[3]) const {
        const double n = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        const double a[3] = {axis[0] / n, axis[1] / n, axis[2] / n};
        const double c = std::cos(-angle), s = std::sin(-angle), along = a[0] * d[0] + a[1] * d[1] + a[2] * d[2];
        const double cross[3] = {a[1] * d[2] - a[2] * d[1], a[2] * d[0] - a[0] * d[2], a[0] * d[1] - a[1] * d[0]};
        host::Vec3 out;
        for (int k = 0; k < 3; ++k) out[k] = d[k] * c + cross[k] * s + a[k] * along * (1 - c);
        if (mirrored) out[0] = -out[0];
        return out;
    }
    // A point of the placed part where it lay before.
    host::Vec3 placedBack(const double w[3]) const {
        const double unmoved[3] = {w[0] - shift[0], w[1] - shift[1], w[2] - shift[2]};
        return turnedBack(unmoved);
    }
};

// A cycle of the listing as the part lay first: its kind, its tool, the point it reaches, its R plane and
// its axis. Tools are told by their diameter: a made tool's name gives a measure to a hundredth, which a
// measure on the rounding's edge gives either way.
struct CYCLE {
    std::string kind, tool;
    double diameter = 0;
    host::Vec3 at, r, axis;
};

// A hole "26_Dropped.txt" tells, as the part lay first: its place and diameter, and why it was left out.
struct TOLD {
    host::Vec3 at;
    double diameter = 0;
    std::string reason;
};

// What the main job made of a part: the listing's cycles and the holes it told.
struct MACHINED {
    std::vector<CYCLE> cycles;
    std::vector<TOLD> told;
};

inline std::vector<CYCLE> cyclesOf(const std::string& nc, const PLACING& back) {
    const NC_PROGRAM program = readNcListing(nc);
    std::vector<CYCLE> out;
    for (const NC_HOLE& h : program.holes) {
        const auto tool = program.tools.find(h.tool);
        const NC_TOOL made = tool == program.tools.end() ? NC_TOOL{"?", -1, {}} : tool->second;
        out.push_back({h.cycle, made.name, made.diameter, back.placedBack(h.world), back.placedBack(h.worldR),
                       back.turnedBack(h.worldAxis)});
    }
    return out;
}

// The lines "X.. Y.. Z.. D.. reason" of the dropped holes' log.
inline std::vector<TOLD> toldOf(const std::string& log, const PLACING& back) {
    static const std::regex told(R"(^X(\S+) Y(\S+) Z(\S+) D(\S+) (.*)$)");
    std::vector<TOLD> out;
    for (const plat::TextLine& line : plat::splitLines(log)) {
        const std::string text(line.text);
        std::smatch m;
        if (!std::regex_match(text, m, told)) continue;
        const double at[3] = {std::stod(m[1].str()), std::stod(m[2].str()), std::stod(m[3].str())};
        out.push_back({back.placedBack(at), std::stod(m[4].str()), m[5].str()});
    }
    return out;
}

inline bool near(const host::Vec3& a, const host::Vec3& b, double tolerance) {
    return std::fabs(a[0] - b[0]) <= tolerance && std::fabs(a[1] - b[1]) <= tolerance &&
           std::fabs(a[2] - b[2]) <= tolerance;
}

// Places are written to a thousandth, the axes' components to a millionth; a told wall's place comes from
// points sampled on its face, a few thousandths apart as the part lies.
inline bool same(const CYCLE& a, const CYCLE& b) {
    return a.kind == b.kind && std::fabs(a.diameter - b.diameter) <= 2e-3 && near(a.at, b.at, 2e-3) &&
           near(a.r, b.r, 2e-3) && near(a.axis, b.axis, 1e-5);
}
// Reasons as the log writes them, their numbers to a thousandth: the same words, and numbers a rounding apart.
inline bool sameReason(const std::string& a, const std::string& b) {
    static const std::regex number(R"(-?\d+(\.\d+)?)");
    std::sregex_iterator x(a.begin(), a.end(), number), y(b.begin(), b.end(), number), end;
    std::size_t at = 0, bt = 0;
    for (; x != end && y != end; ++x, ++y) {
        if (a.compare(at, x->position() - at, b, bt, y->position() - bt) != 0) return false;
        if (std::fabs(std::stod(x->str()) - std::stod(y->str())) > 2e-3) return false;
        at = x->position() + x->length();
        bt = y->position() + y->length();
    }
    return x == end && y == end && a.compare(at, std::string::npos, b, bt, std::string::npos) == 0;
}
inline bool same(const TOLD& a, const TOLD& b) {
    return sameReason(a.reason, b.reason) && std::fabs(a.diameter - b.diameter) <= 2e-3 && near(a.at, b.at, 5e-3);
}

inline std::string describe(const host::Vec3& p) {
    std::ostringstream out;
    out << "(" << p[0] << ", " << p[1] << ", " << p[2] << ")";
    return out.str();
}
inline std::string describe(const CYCLE& c) {
    return c.kind + " " + c.tool + " to " + describe(c.at) + " from R " + describe(c.r) + " along " + describe(c.axis);
}
inline std::string describe(const TOLD& t) {
    std::ostringstream out;
    out << "D" << t.diameter << " at " << describe(t.at) << " " << t.reason;
    return out.str();
}

// "" when both hold the same items (in the same order when asked), else how many differ and where they first
// part: the first item of `expected` that `got` lacks, with what `got` holds nearest it, or else the first
// item `got` has over.
template <class ITEM>
std::string differences(const char* what, const std::vector<ITEM>& expected, std::vector<ITEM> got, bool inOrder) {
    const auto gap = [](const ITEM& a, const ITEM& b) {
        return std::fabs(a.at[0] - b.at[0]) + std::fabs(a.at[1] - b.at[1]) + std::fabs(a.at[2] - b.at[2]);
    };
    std::size_t missing = 0;
    std::string first;
    const std::size_t total = got.size();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (inOrder) {
            if (i < total && same(expected[i], got[i])) continue;
            if (first.empty())
                first = std::string(what) + " " + std::to_string(i + 1) + " is " +
                        (i < total ? describe(got[i]) : std::string("missing")) + " instead of " + describe(expected[i]);
            ++missing;
            continue;
        }
        const auto match = std::find_if(got.begin(), got.end(), [&](const ITEM& g) { return same(expected[i], g); });
        if (match != got.end()) {
            got.erase(match);
            continue;
        }
        ++missing;
        if (!first.empty()) continue;
        const auto nearest = std::min_element(got.begin(), got.end(), [&](const ITEM& a, const ITEM& b) {
            return gap(a, expected[i]) < gap(b, expected[i]);
        });
        first = std::string("no ") + what + " " + describe(expected[i]) +
                (nearest == got.end() ? std::string(", none left") : "; the nearest is " + describe(*nearest));
    }
    const std::size_t over = inOrder ? (total > expected.size() ? total - expected.size() : 0) : got.size();
    if (!missing && !over) return "";
    if (first.empty()) first = std::string(what) + " " + describe(got[inOrder ? expected.size() : 0]) + " over";
    return std::to_string(missing) + " of " + std::to_string(expected.size()) + " " + what + "s missing and " +
           std::to_string(over) + " over; first: " + first;
}

// "" when the two runs machine and tell the same holes, else the first difference.
inline std::string differences(const MACHINED& expected, const MACHINED& got, bool inOrder) {
    const std::string cycles = differences("cycle", expected.cycles, got.cycles, inOrder);
    const std::string told = differences("told hole", expected.told, got.told, false);
    return cycles + (cycles.empty() || told.empty() ? "" : "\n") + told;
}

// The part's solids placed, in their order with their names and colours, written by the kernel's STEP
// writer into `dir`.
inline std::string placedCopy(const TempDir& dir, const std::string& path, const PLACING& p,
                              const host::StepImportOptions& options = {}) {
    const host::StepImport read = host::importStep(path, options);
    EXPECT_TRUE(read.ok()) << read.error;
    std::vector<host::StepSolid> placed;
    for (const host::StepSolid& s : read.solids) {
        host::builder::BuiltPart part;
        part.solid = s.solid;
        if (p.mirrored) part = host::builder::mirroredPart(part, {0, 0, 0}, {1, 0, 0});
        placed.push_back({host::builder::placedPart(part, {0, 0, 0}, p.axis, p.angle, p.shift).solid, s.name, s.colour});
    }
    const std::string out = dir.path() + "/placed.step";
    EXPECT_EQ(host::exportStep(placed, out), "");
    return out;
}
