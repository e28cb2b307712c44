// The README's main job on the real parts of tests/data/parts (STEP files as CAD systems wrote them): per part, how many holes the NC listing drills, each drilling held against the part's own
// walls along its axis, and what the work folder's "26_Dropped.txt" tells. The expected numbers come from
// the parts' faces, read axis by axis (a row's comment says what holds there). Turned a quarter about Z, and
// mirrored and turned a quarter about X, each part drills and tells what it does as it lies
// (support/turned_part_fixture.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/geom/step_io.h"
#include "platform/sys/text_lines.h"
#include "support/nc_reader.h"
#include "support/process_check.h"
#include "support/step_parts.h"
#include "support/turned_part_fixture.h"

namespace {

using host::Vec3;
using process_check::detail::add;
using process_check::detail::dot;

const std::string kPartsDir = realPartsDir();

struct REAL_PART {
    const char* file;      // in tests/data/parts
    int holes;             // hole axes the listing drills
    const char* dropped;   // what "26_Dropped.txt" lists, by reason
    // Drillings that end in the material.
    int intoMaterial = 0;
};
void PrintTo(const REAL_PART& part, std::ostream* out) { *out << part.file; }

// The reasons "26_Dropped.txt" gives, by a phrase of each.
const std::pair<const char*, const char*> kReasons[] = {
    {"narrow", "narrower than the minimum"},   {"wide", "wider than the maximum"},
    {"direction", "direction that is not allowed"}, {"open arc", "degrees of its circle"},
    {"undercut", "(an undercut)"},             {"pocket", "pocket opened sideways"},
    {"cavity", "(a cavity)"},                  {"beyond end", "beyond the closed end"},
    {"many walls", "description cannot hold"}, {"no bore", "(a centre mark)"},
    {"no table", "no table describes it"},     {"reach", "would run into solid"},
    {"not through", "not made through"},       {"short", "short of its end"},
};

// The counts of each reason in the log, e.g. "open arc 5, pocket 3" ("" when nothing was left out).
std::string droppedByReason(const std::string& log) {
    std::map<std::string, int> count;
    std::size_t lines = 0;
    for (const plat::TextLine& l : plat::splitLines(log)) {
        const std::string_view line = l.text;
        if (line.empty() || line[0] != 'X') continue;
        ++lines;
        for (const auto& [key, phrase] : kReasons)
            if (line.find(phrase) != std::string::npos) ++count[key];
    }
    std::string text;
    std::size_t counted = 0;
    for (const auto& [key, phrase] : kReasons)
        if (count[key]) {
            text += (text.empty() ? "" : ", ") + std::string(key) + " " + std::to_string(count[key]);
            counted += static_cast<std::size_t>(count[key]);
        }
    return counted == lines ? text : text + " and unknown " + std::to_string(lines - counted);
}

// The distinct axes (either way along them) that the listing's cycles drill.
int drilledAxes(const NC_PROGRAM& program) {
    std::vector<std::pair<Vec3, Vec3>> axes;   // direction, the axis's point nearest the origin
    int cycles = 0;
    for (const NC_HOLE& h : program.holes) {
        if (h.cycle == "G1") continue;
        ++cycles;
        Vec3 d{h.worldAxis[0], h.worldAxis[1], h.worldAxis[2]};
        const Vec3 p{h.world[0], h.world[1], h.world[2]};
        const Vec3 foot = add(p, d, -dot(p, d));
        const bool known = std::any_of(axes.begin(), axes.end(), [&](const auto& a) {
            const Vec3 gap = add(foot, a.second, -1);
            return std::fabs(dot(d, a.first)) > 0.99999 && dot(gap, gap) < 1e-4;
        });
        if (!known) axes.push_back({d, foot});
    }
    return axes.empty() && cycles ? -1 : static_cast<int>(axes.size());
}

constexpr const char* kInMaterial = "ends in the material";

// What one drilling of the listing does wrong against the hole's own walls, "" nothing: the walls of
// revolution about its axis, from the highest below its R plane down as long as each next one starts
// within a gap of the last (a cross hole, a socket's flats), end where the hole does at the deepest; the
// drill's point goes past that end by no more than its tip and the breakthrough, and short of them it is
// still in the hole, not in the material. A drilling about no wall drills no hole.
std::string drillingFault(const process_check::detail::MATERIAL& part, const NC_HOLE& h, const NC_TOOL& tool,
                          const process_check::RULES& rules) {
    constexpr double kTol = 0.05, kGap = 2;
    const Vec3 up{h.worldAxis[0], h.worldAxis[1], h.worldAxis[2]};
    const Vec3 start{h.worldR[0], h.worldR[1], h.worldR[2]};
    const double point = dot(Vec3{h.world[0], h.world[1], h.world[2]}, up) - dot(start, up);
    std::vector<std::pair<double, double>> walls = part.wallsAbout(start, up);
    std::sort(walls.begin(), walls.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    double end = 1;
    for (const auto& [from, to] : walls)
        if (from < 0 && (end > 0 || to >= end - kGap - tool.diameter)) end = std::min(end, from);
    char where[160];
    std::snprintf(where, sizeof where, "%s %s Ø%g from (%.3f, %.3f, %.3f) to (%.3f, %.3f, %.3f) ", h.cycle.c_str(),
                  tool.name.c_str(), tool.diameter, start[0], start[1], start[2], h.world[0], h.world[1], h.world[2]);
    if (end > 0) return where + std::string("drills about no wall");
    const bool pointed = tool.name.find("DRILL") != std::string::npos;
    const double tip = pointed ? tool.diameter / 2 / std::tan(59 * M_PI / 180) : 0;
    const double breakthrough =
        rules.breakthroughByRatio ? rules.breakthroughRatio * tool.diameter : rules.breakthroughLength;
    if (point < end - tip - breakthrough - kTol)
        return where + std::string("goes ") + std::to_string(end - point) + " past the hole's end";
    // Nor past the end of a hole that some other part's walls go on below (a screw's socket in a counterbore
    // the screw fills): above its tip and breakthrough, the drill is still in the hole, not in the material.
    if (part.inside(add(start, up, point + tip + breakthrough + kTol))) return where + std::string(kInMaterial);
    return "";
}

// The radius of the listed tool at height s above its tip; a tool listed without its outline is a flat end.
double listedRadius(const NC_TOOL& tool, double s) {
    if (tool.profile.empty()) return tool.diameter / 2;
    const NC_TOOL::POINT* below = &tool.profile.front();
    for (const NC_TOOL::POINT& p : tool.profile) {
        if (s <= p.height && p.height > below->height) {
            const double r0 = below->diameter / 2, r1 = p.diameter / 2, a = p.height - below->height;
            const double w = p.height - s, R = (a * a + (r1 - r0) * (r1 - r0)) / (2 * a);
            if (p.corner) return r0 + std::sqrt(std::max(0.0, a * a - w * w));
            if (p.hollow) return r1 - std::sqrt(std::max(0.0, R * R - (R - w) * (R - w)));
            return r0 + (r1 - r0) * (s - below->height) / a;
        }
        below = &p;
    }
    return below->diameter / 2;
}

// Where a cycle's tool, down its axis from its R plane to its depth, as the outline the listing gives it, holds
// material of any solid, "" nowhere: its axis and six points at 0.8 of its radius about it, every half
// millimetre. The spot and centre drills take the material of their cone below the mouth on purpose, a tap the
// thread's depth beyond the bore, and a drill its point under a flat floor: those are not held.
std::string materialInReach(const process_check::detail::MATERIAL& part, const NC_HOLE& h, const NC_TOOL& tool) {
    std::string name = tool.name;
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (const char* mouth : {"SPOT", "CENTRE", "CENTER", "TAP"})
        if (name.find(mouth) != std::string::npos) return "";
    const Vec3 up{h.worldAxis[0], h.worldAxis[1], h.worldAxis[2]};
    const Vec3 start{h.worldR[0], h.worldR[1], h.worldR[2]};
    const double length = dot(start, up) - dot(Vec3{h.world[0], h.world[1], h.world[2]}, up);
    const bool pointed = tool.profile.size() > 1 && tool.profile.front().diameter == 0;
    const double point = pointed ? tool.profile[1].height : 0;
    Vec3 across = std::fabs(up[2]) < 0.9 ? Vec3{-up[1], up[0], 0} : Vec3{0, -up[2], up[1]};
    const double n = std::sqrt(dot(across, across));
    for (double& v : across) v /= n;
    const Vec3 other{up[1] * across[2] - up[2] * across[1], up[2] * across[0] - up[0] * across[2],
                     up[0] * across[1] - up[1] * across[0]};
    for (double t = 0; t < length - point; t += 0.5) {
        const double r = 0.8 * listedRadius(tool, length - t);
        for (int k = -1; k < 6; ++k) {
            Vec3 p = add(start, up, -t);
            if (k >= 0) p = add(add(p, across, r * std::cos(k * M_PI / 3)), other, r * std::sin(k * M_PI / 3));
            if (part.inside(p)) {
                char where[160];
                std::snprintf(where, sizeof where, "%s %s Ø%g at (%.3f, %.3f, %.3f), %.3f below its R plane",
                              h.cycle.c_str(), tool.name.c_str(), tool.diameter, p[0], p[1], p[2], t);
                return where;
            }
        }
    }
    return "";
}

class RealParts : public TurnedPartFixture, public testing::WithParamInterface<REAL_PART> {};

// And turned a quarter about Z, and mirrored and turned a quarter about X, the part gives what it gives
// where it lies.
TEST_P(RealParts, EveryHoleIsDrilledWithinItsWallsOrToldHoweverItLies) {
    const REAL_PART& row = GetParam();
    openFresh(kPartsDir + "/" + row.file, dir.path() + "/as it lies");
    const process_check::detail::MATERIAL material(process_check::partSolids());
    playShippedSession();

    const NC_PROGRAM program = readNcListing(host::ncListing());
    EXPECT_TRUE(program.errors.empty()) << program.errors.front();
    EXPECT_EQ(drilledAxes(program), row.holes);
    EXPECT_EQ(droppedByReason(plat::readFile(g_globals->tmpDir + "/26_Dropped.txt").value_or("")), row.dropped);

    const process_check::RULES rules = process_check::settingsRules();
    std::vector<std::string> faults, inMaterial, inReach;
    for (const NC_HOLE& h : program.holes) {
        if (h.cycle == "G1") continue;
        const auto tool = program.tools.find(h.tool);
        ASSERT_NE(tool, program.tools.end()) << "T" << h.tool << " is not described";
        if (const std::string met = materialInReach(material, h, tool->second); !met.empty()) inReach.push_back(met);
        const std::string fault = drillingFault(material, h, tool->second, rules);
        if (fault.ends_with(kInMaterial)) inMaterial.push_back(fault);
        else if (!fault.empty()) faults.push_back(fault);
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " drillings:" << process_check::joined(faults);
    EXPECT_EQ(static_cast<int>(inMaterial.size()), row.intoMaterial) << process_check::joined(inMaterial);
    EXPECT_TRUE(inReach.empty()) << inReach.size() << " cycles meet material:" << process_check::joined(inReach);

    // The sanitizers look for faults of memory, which the same code on the part turned adds nothing to: the
    // plain build's runs hold the turned part, at a fraction of the sanitized cost.
#ifndef FX_SANITIZED
    expectSameTurned(kPartsDir + "/" + row.file, machined());
#endif
}

// Per part: the axes its listing drills and what its log lists, as the part's walls read axis by axis (all
// coaxial faces of revolution grouped by axis, with the other solids met along each axis) give them.
const REAL_PART kRealParts[] = {
    // The socket of each of two screws is drilled within its cones; the holes the screws fill cannot be
    // reached (told); notches of 69 to 112 degrees, four half bores opened sideways under their holes. The
    // two holes the screws fill are told with the screw their D10 or D3.2 tools would meet.
    {"freecad_zeroeffs_x_carriage.step", 9, "open arc 5, pocket 4, reach 2"},
    // Three holes; six D1 channels of 270 degrees.
    {"freecad_zeroeffs_xy_mount.step", 3, "open arc 6"},
    // 117 solids: 34 axes drilled; the holes screws fill (a shank standing in the bore, as along +Z at (27.047,
    // 216.165)) or washers and heads cover cannot be reached. The screws', nuts' and servos' own bores are holes of
    // their own solids, no steps, closed ends or undercuts of the holes they stand in: 171 holes are told with the
    // solid their tools would run into: the D10 spot drills made for holes of 1.6 to 2.5 meet the servos' cases and
    // brackets a few millimetres over their mouths, the long approaches along -Y at (-10.6, 5.7) and (-4.6, 5.7) pass
    // through solid 43 about 100 above their holes, and the screws' and nuts' own bores meet the parts they stand in.
    // 32 through holes with a part right under them, or less of a gap than their drill's point is long, are told as not
    // made through, with that part and how far under their end it lies where the point meets it: the brackets' screw
    // holes over the servos and horns they hold (the four D5.6 along X at x -12.25 on solid 112, the D5.8 on solids 73
    // and 80, the D5.9 countersunk pair at (26.647, 214.215, 47.893) on solid 28, the D6.2 on solids 103 and 104, the
    // D1.6 along -Y at y 235.3 0.4 over solids 88, 103 and 104). The four countersunk D5.6 along X at x 23.25, solid
    // 105 0.5 under part of their ends only, are drilled through clear of it and milled; the countersunk D5.34 at
    // (-12.278, 235.815), its drill clear of solid 88 under part of its end, is told with solid 86 over its mouth,
    // which the conical mill made for it meets. A bore going on from one solid's wall into another's bore is one hole
    // with it, wall by wall (a bracket with walls on both sides of a part is no exception): the bores along X at (y, z)
    // (108.9, 53.7) and (108.9, 69.7), and the four round (116.6, -46.6), are drilled from both ends; along +Y at
    // (17.872, -2.257) and (17.872, 13.743) the D1.6 is drilled through the stack, the wider D2 and D2.3 under it told
    // as undercuts; the countersunk bores of the small parts standing in counterbores are holes with the bores they
    // open onto (the brackets' D3.5 along -X at y 84.6 and 124.6, solid 41's D3 along Z, rather than the counterbores
    // they stand in); the bracket's D1.8 mouths at y 238.8 over the spacers' D1.6 at y 206.3 to 209.2, cut at the
    // D1.6's middle, cross the gap where solid 88 stands (told). The D20.8 recess of solids 45 and 46 (five faces)
    // tops the screw hole whose D3 the screw (solid 53) stands in, told with it; a thin part's D2.2 bore that
    // coincides with a screw's recess is one wall with it. The D2 spot drills at (-12.128, 209.315) and (-12.128,
    // 232.315) pass 0.04 into the countersinks of solid 86 over them, 0.21 off their axes.
    {"fusion_low_cost_robot_arm_assembly.step", 34,
     "narrow 8, open arc 149, undercut 6, reach 171, not through 32"},
    // The four countersinks at the floors of recesses 1 deep (x -8, 8; y 10, 25) are milled: the conical mills
    // made for them rise over the countersinks, then go straight up, clear of the recesses' walls.
    {"fusion_metalboop_base_plate.step", 10, "open arc 96, pocket 2"},
    // With the two threads modelled as bands of a hair over a turn, each drilled as a hole. The chamfer over the
    // D38 bore at the middle, a spline 0.008 off the bore's axis, comes 0.03 into the conical mill made for it on
    // that axis at the mouth: the hole's own wall, within the measures recognised, which the mill cuts.
    {"fusion_ossm_actuator_body_bottom.step", 16, "wide 2, open arc 39, pocket 2"},
    // The open R8.67 wall and its chamfer over a countersunk bore are drilled with the bore, not told.
    {"fusion_ossm_pitclamp_upper.step", 2, "wide 44, open arc 38"},
    {"fusion_voron0_din_mount.step", 12, "wide 8, open arc 42"},
    // 17 solids; pins and covers leave two holes out of reach (told), and so do the screws' shanks standing
    // in the nuts' bores along +X at y -2.325 (z 7.864, 14.714); their sockets, drilled from the other side,
    // end 0.06 over the shanks, less than their D2 drill's point: told as not made through, as is the D5
    // threaded hole along -Y at (0.983, 11.34), whose end rests on solid 15. The nuts' and screws' bores are
    // holes of their own: eleven holes are told with the nut, screw or part their tools would meet, over their
    // mouths or where one stands in another; solid 16's D3.15 bores between solid 17's two walls along +X at
    // y -2.325 go on from its D3.4 bores and are holes with them.
    {"fusion_voron0_hotend_mount_assembly.step", 3,
     "narrow 55, open arc 31, pocket 1, cavity 3, reach 11, not through 3"},
    // Every hole holds a screw; the screws' recesses narrow to a point. The four holes are told with the
    // screw their D10 spot drill would meet over their mouths.
    {"inventor_enclosure_1411k.step", 0, "open arc 18, no bore 4, reach 4"},
    {"onshape_amazinghand_hand_plate.step", 20, "open arc 27"},
    {"onshape_amazinghand_wrist_interface.step", 22, "open arc 8, pocket 7"},
    {"rhino_tinymovr_gimbal_bracket.step", 5, "open arc 8"},
    // Its two D3.048 holes slanted into a cross hole (mouths at (-31.435, 44.286), z -14.287 and -140.412)
    // cannot be made through: the cross hole's far wall comes in 0.41 above their end on one side, where
    // their D3.05 drills would run into it (told).
    {"solidedge_console_base.step", 5, "reach 2"},
    {"solidedge_retrofit_board.step", 16, ""},
    // The inserts' holes of either wall are drilled from their own sides; the board's two holes along -X at
    // y -7.35 (z -1.161, -4.26), each with a component's lead standing in it, cannot be reached (told), and
    // are told with the solid the D10 spot drill's approach passes through 58 above them; the inserts' D7.62
    // and D6.55 bores, holes of their own, with the solid their drills meet just below their mouths; the
    // D1.778 bores along X at y -1.813 (z 4.782, -10.204) go on into the board's D2.49, holes with it; the
    // D1.024 hole at (35.159, -10.204) has the rounded end of the lead standing in it.
    {"solidworks_console_2463_assembly.step", 3, "open arc 15, reach 8"},
    {"solidworks_ender3_e_motor_bracket.step", 10, "open arc 10"},
    {"solidworks_ender3_y_plate.step", 8, "wide 2, open arc 10"},
    // Three solids: eight screw holes round the horn's hub; the hub's bores at (5.45, 116.6), each a hole of
    // its own solid (D12.2 round D5.5 stepping to the Ø2.8 that a Ø2.5 boss stands in), cannot be reached:
    // both are told with the solid their tools would meet, the D12.2's over its mouth, the Ø2.8's drill the
    // boss 3.4 below its mouth.
    {"solidworks_koch_hn11_horn_set.step", 8, "open arc 4, reach 2"},
    // The D40 chamfer 0.5 deep along +Y is milled: the conical mill made for it, D39 at its tip, rises over the
    // chamfer to D40, then goes straight up, clear of the part 54 over the mouth.
    {"solidworks_openeai_base_01_02.step", 11, "wide 8, open arc 7"},
    {"solidworks_openeai_link_02_04.step", 7, "narrow 8, open arc 1"},
    // 75 solids, mostly screws with their threads' fine rounds; the few holes free of them are drilled; the
    // screws' and inserts' bores are holes of their own, and fourteen holes are told with the screw, insert or
    // case their tools would meet.
    {"stdev_tinymovr_servokit_assembly.step", 2, "narrow 612, wide 5, open arc 24, reach 14"},
};

INSTANTIATE_TEST_SUITE_P(Shared, RealParts, testing::ValuesIn(kRealParts),
                         [](const testing::TestParamInfo<REAL_PART>& info) {
                             return std::filesystem::path(info.param.file).stem().string();
                         });

// The real parts' folder is whole: every part has its row here and its line in SOURCES.md (where it comes
// from, its licence, what it is), and holds the bytes that line gives, so that a clone missing a part, or
// holding one cut short or rewritten with other line ends, fails here rather than in a part's own test.
TEST(RealPartsTable, HoldsEveryPartOfTheFolderAsItsSourcesListIt) {
    std::vector<std::string> files, rows;
    for (const std::string& name : realPartNames()) files.push_back(name + ".step");
    for (const REAL_PART& row : kRealParts) rows.push_back(row.file);
    EXPECT_EQ(rows, files);

    const std::optional<std::string> sources = plat::readFile(kPartsDir + "/SOURCES.md");
    ASSERT_TRUE(sources.has_value()) << kPartsDir << "/SOURCES.md";
    std::vector<std::string> listed;
    for (const plat::TextLine& l : plat::splitLines(*sources)) {
        // | File | Repository @ snapshot | Path | Licence | System | Schema | Size | ...
        std::vector<std::string> cells;
        std::string_view line = l.text;
        for (std::size_t bar; (bar = line.find('|')) != std::string_view::npos; line.remove_prefix(bar + 1))
            cells.emplace_back(line.substr(0, bar));
        if (cells.size() < 8 || !cells[1].ends_with(".step ")) continue;
        const std::string file = cells[1].substr(1, cells[1].size() - 2);
        listed.push_back(file);
        EXPECT_FALSE(cells[4].find_first_not_of(' ') == std::string::npos) << file << " names no licence";
        std::error_code ec;
        const auto size = std::filesystem::file_size(kPartsDir + "/" + file, ec);
        EXPECT_EQ(ec ? -1 : static_cast<long long>(size), std::stoll(cells[7])) << file;
    }
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, files);
}

}  // namespace
