// A through hole with something under it, as a user meets it: the main job played from the shipped session
// on a part whose hole opens over what lies a little below its end, as built and turned. The hole is drilled
// through, its drill's breakthrough shortened as far as the drill's point lets it keep clear of what lies
// there, or it is told as not made through, with what lies under it and how far; never drilled part way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "host/builder/part_builder.h"
#include "host/state.h"
#include "platform/sys/files.h"
#include "plugin/base/globals.h"
#include "support/assembly_session.h"
#include "support/nc_reader.h"

namespace {

using namespace host::builder;
using host::Vec3;

constexpr Vec3 kDown{0, 0, -1};
constexpr double kPointHalfAngle = 59 * M_PI / 180;   // the shipped library's drills

// A hole through a 5 mm roof or plate from its mouth at z 20 on (kX, kY), and what lies `gap` under its end.
constexpr double kX = 50, kY = 30, kMouth = 20, kEnd = 15;

// A 100 x 60 x 20 block with a closed pocket (z 5 to 15) under a D6 hole through its 5 mm roof, and a rib of
// the block 10 wide across the pocket under the hole, its top `gap` under the roof.
std::vector<BuiltPart> roofOverARib(double d, double gap) {
    PartBuilder block = PartBuilder::block({100, 60, 20});
    // Ended in the air over the rib, the hole's own floor is cut away with it; on the rib, its floor.
    block.hole(blindFlat("roof", {kX, kY, kMouth}, kDown, d, kMouth - kEnd + gap / 2))
        .cut({25, 40, 10}, {20, 10, 5})
        .cut({25, 40, 10}, {55, 10, 5});
    if (gap > 0) block.cut({60, 40, gap}, {20, 10, kEnd - gap});
    return {block.build()};
}
std::vector<BuiltPart> ribUnderTheRoof(double gap) { return roofOverARib(6, gap); }
// A 5 mm plate with a D6.6 through hole, and under it, `gap` below, a plate of its own.
std::vector<BuiltPart> plateOverAPlate(double gap) {
    return {
        PartBuilder::block({100, 60, 5}, {0, 0, kEnd}).hole(throughHole("plate", {kX, kY, kMouth}, kDown, 6.6)).build(),
        PartBuilder::block({100, 60, 5}, {0, 0, kEnd - gap - 5}).build()};
}

struct ROW {
    const char* name;
    std::vector<BuiltPart> (*part)(double gap);
    double gap;
    double drill;    // the hole's diameter, its drill's
    int solid;       // the solid under it, in the part's order
    bool through;    // made through; else told as not made through
    bool blind = false;   // the rib closes the hole: a blind hole, drilled to its floor
};
void PrintTo(const ROW& r, std::ostream* out) { *out << r.name; }

struct TURN {
    const char* name;
    Vec3 about;
    double degrees;
    Vec3 axis;   // where the hole's axis then runs, out of its mouth
};
void PrintTo(const TURN& t, std::ostream* out) { *out << t.name; }
constexpr Vec3 kCentre{kX, kY, 10};

class ThroughHoleSession : public AssemblySessionFixture {
protected:
    // How far below the mouth the deepest drilling of the listing on the hole's axis reaches, with its tool's
    // diameter; nullopt when nothing cuts there.
    std::optional<std::pair<double, double>> deepestOn(const Vec3& axis) {
        const NC_PROGRAM program = readNcListing(host::ncListing());
        EXPECT_TRUE(program.errors.empty()) << program.errors.front();
        std::optional<std::pair<double, double>> deepest;
        for (const NC_HOLE& h : program.holes) {
            Vec3 off{h.world[0] - kCentre[0], h.world[1] - kCentre[1], h.world[2] - kCentre[2]};
            const double along = off[0] * axis[0] + off[1] * axis[1] + off[2] * axis[2];
            for (int i = 0; i < 3; ++i) off[i] -= along * axis[i];
            if (std::hypot(off[0], off[1], off[2]) > 1e-3) continue;
            const double depth = kMouth - kCentre[2] - along;
            const auto tool = program.tools.find(h.tool);
            if (!deepest || depth > deepest->first)
                deepest = {depth, tool == program.tools.end() ? 0.0 : tool->second.diameter};
        }
        return deepest;
    }
    std::string droppedLog() { return plat::readFile(g_globals->tmpDir + "/26_Dropped.txt").value_or(""); }
};

class ThroughHoles : public ThroughHoleSession, public testing::WithParamInterface<std::tuple<ROW, TURN>> {};

TEST_P(ThroughHoles, AreMadeThroughClearOfWhatLiesUnderThemOrTold) {
    const auto& [row, turn] = GetParam();
    std::vector<BuiltPart> solids = row.part(row.gap);
    for (BuiltPart& s : solids) s = placedPart(s, kCentre, turn.about, turn.degrees * M_PI / 180);
    playOn(solids);
    const double length = kMouth - kEnd, point = row.drill / 2 / std::tan(kPointHalfAngle);
    const std::optional<std::pair<double, double>> deepest = deepestOn(turn.axis);
    static const std::regex told(R"(X\S+ Y\S+ Z\S+ D(\S+) not made through: solid (\d+) lies (\S+) under its end, )"
                                 R"(where its D(\S+) drill's point needs (\S+))");
    std::smatch m;
    const std::string log = droppedLog();
    const bool isTold = std::regex_search(log, m, told);
    if (row.blind) {
        // The rib closes the hole: a blind hole, drilled to its floor.
        ASSERT_TRUE(deepest.has_value());
        EXPECT_NEAR(deepest->first, length, 1e-2);
        EXPECT_FALSE(isTold) << log;
        return;
    }
    if (row.through) {
        ASSERT_TRUE(deepest.has_value());
        EXPECT_NEAR(deepest->second, row.drill, 1e-3);
        // Its full diameter leaves the hole's end, by the settings' breakthrough (half the diameter) at most,
        // and its point stays clear of what lies under it.
        EXPECT_GE(deepest->first - point, length - 1e-3);
        EXPECT_LE(deepest->first - point, length + row.drill / 2 + 1e-3);
        EXPECT_LT(deepest->first, length + row.gap - 0.05);
        // Where there is room for it, the whole breakthrough.
        if (row.gap > row.drill / 2 + point + 0.1) {
            EXPECT_NEAR(deepest->first, length + row.drill / 2 + point, 1e-2);
        }
        EXPECT_FALSE(isTold) << log;
        return;
    }
    // Told, with what lies under it and how far, and not drilled at all.
    EXPECT_FALSE(deepest.has_value()) << "drilled " << deepest->first << " deep";
    ASSERT_TRUE(isTold) << log;
    EXPECT_NEAR(std::stod(m[1].str()), row.drill, 1e-3);
    EXPECT_EQ(std::stoi(m[2].str()), row.solid);
    EXPECT_NEAR(std::stod(m[3].str()), row.gap, 2e-3);
    EXPECT_NEAR(std::stod(m[4].str()), row.drill, 1e-3);
    EXPECT_NEAR(std::stod(m[5].str()), point, 2e-3);
    bool counted = false;
    for (const std::string& line : transcript().lines())
        counted = counted || line.find("1 through holes were left out: what lies under them") != std::string::npos;
    EXPECT_TRUE(counted);
}

// A D6 drill's point is 1.803 long, a D6.6's 1.983; the breakthrough half the diameter.
INSTANTIATE_TEST_SUITE_P(
    Rows, ThroughHoles,
    testing::Combine(
        testing::Values(ROW{"Rib6", ribUnderTheRoof, 6, 6, 1, true}, ROW{"Rib4", ribUnderTheRoof, 4, 6, 1, true},
                        ROW{"Rib2", ribUnderTheRoof, 2, 6, 1, true}, ROW{"Rib1", ribUnderTheRoof, 1, 6, 1, false},
                        ROW{"RibHalf", ribUnderTheRoof, 0.5, 6, 1, false},
                        ROW{"RibTouching", ribUnderTheRoof, 0, 6, 1, false, true},
                        ROW{"Plate6", plateOverAPlate, 6, 6.6, 2, true},
                        ROW{"Plate4", plateOverAPlate, 4, 6.6, 2, true},
                        ROW{"Plate2", plateOverAPlate, 2, 6.6, 2, false},
                        ROW{"Plate1", plateOverAPlate, 1, 6.6, 2, false},
                        ROW{"PlateHalf", plateOverAPlate, 0.5, 6.6, 2, false},
                        ROW{"PlateTouching", plateOverAPlate, 0, 6.6, 2, false}),
        testing::Values(TURN{"AsBuilt", {0, 0, 1}, 0, {0, 0, 1}}, TURN{"TurnedAboutX", {1, 0, 0}, 90, {0, -1, 0}})),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name; });

// What lies under only part of a hole's end, or slanted under it, leaves its drill's point room that the first
// material met at the column's side does not tell: the drill is fitted to the most breakthrough that keeps its
// point clear wherever the material comes in, and a hole is told not made through only where none from 0 up
// does, with the room where the point meets it.
struct SIDE_ROW {
    const char* name;
    std::vector<BuiltPart> (*part)(double a, double b);
    double a, b;
    double (*under)(const SIDE_ROW&, double r);   // how far under the end the material lies at radius r, at most
    double told = -1;                              // the room told; below 0, drilled through
};
void PrintTo(const SIDE_ROW& r, std::ostream* out) { *out << r.name; }

// The block's pocket under its roof with a rib of the block 10 wide under part of the D6 hole, from `off`
// beside its axis, its top `gap` under the roof.
std::vector<BuiltPart> ribBesideTheAxis(double off, double gap) {
    PartBuilder block = PartBuilder::block({100, 60, 20});
    block.hole(blindFlat("roof", {kX, kY, kMouth}, kDown, 6, kMouth - kEnd + gap / 2))
        .cut({kX + off - 20, 40, 10}, {20, 10, 5})
        .cut({70 - kX - off, 40, 10}, {kX + off + 10, 10, 5})
        .cut({60, 40, gap}, {20, 10, kEnd - gap});
    return {block.build()};
}
double underTheRib(const SIDE_ROW& row, double r) { return r >= row.a ? row.b : 1e9; }
// The 5 mm plate's D6.6 through hole over a plate of its own tilted `degrees` about Y, rising towards +X, its top
// `gap` under the hole's end at the axis and ending before it reaches the upper plate.
std::vector<BuiltPart> tiltedPlateUnder(double degrees, double gap) {
    const BuiltPart lower = PartBuilder::block({24, 20, 3}, {kX - 20, kY - 10, kEnd - gap - 3}).build();
    return {PartBuilder::block({100, 60, 5}, {0, 0, kEnd}).hole(throughHole("plate", {kX, kY, kMouth}, kDown, 6.6)).build(),
            placedPart(lower, {kX, kY, kEnd - gap}, {0, 1, 0}, -degrees * M_PI / 180)};
}
double underThePlate(const SIDE_ROW& row, double r) { return row.b - r * std::tan(row.a * M_PI / 180); }

class RoomAtTheSide : public ThroughHoleSession, public testing::WithParamInterface<std::tuple<SIDE_ROW, TURN>> {};

TEST_P(RoomAtTheSide, TheDrillIsFittedWhereverWhatLiesUnderComesIn) {
    const auto& [row, turn] = GetParam();
    std::vector<BuiltPart> solids = row.part(row.a, row.b);
    for (BuiltPart& s : solids) s = placedPart(s, kCentre, turn.about, turn.degrees * M_PI / 180);
    playOn(solids);
    const std::optional<std::pair<double, double>> deepest = deepestOn(turn.axis);
    const std::string log = droppedLog();
    if (row.told >= 0) {
        EXPECT_FALSE(deepest.has_value());
        static const std::regex room(R"(not made through: solid 2 lies (\S+) under its end)");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(log, m, room)) << log;
        EXPECT_NEAR(std::stod(m[1].str()), row.told, 0.05);
        return;
    }
    ASSERT_TRUE(deepest.has_value()) << log;
    EXPECT_EQ(log.find("not made through"), std::string::npos) << log;
    const double R = deepest->second / 2, length = kMouth - kEnd;
    // Its full diameter leaves the end; its point, r/tan 59 over its tip at radius r, keeps clear of what lies
    // under it everywhere, by no more than the fit's margins at the nearest.
    EXPECT_GE(deepest->first - R / std::tan(kPointHalfAngle), length - 1e-3);
    double least = 1e9;
    for (double r = 0; r <= R; r += 0.01)
        least = std::min(least, row.under(row, r) - (deepest->first - length - r / std::tan(kPointHalfAngle)));
    EXPECT_GT(least, 0.04);
    EXPECT_LT(least, 0.2);
}

// A D6 drill's point is 1.803 long, a D6.6's 1.983.
INSTANTIATE_TEST_SUITE_P(
    Rows, RoomAtTheSide,
    testing::Combine(
        testing::Values(SIDE_ROW{"RibTwoOffOneUnder", ribBesideTheAxis, 2, 1, underTheRib},
                        SIDE_ROW{"RibTwoAndAHalfOffAHalfUnder", ribBesideTheAxis, 2.5, 0.5, underTheRib},
                        SIDE_ROW{"PlateTiltedTen", tiltedPlateUnder, 10, 2.5, underThePlate},
                        SIDE_ROW{"PlateTiltedThirty", tiltedPlateUnder, 30, 2.5, underThePlate},
                        // Its point meets the plate 1.3 under the end, 1.14 off the axis, where the drill breaking
                        // through by more met it first at its side, 0.92 under.
                        SIDE_ROW{"PlateTiltedTenOneAndAHalfUnder", tiltedPlateUnder, 10, 1.5, underThePlate, 1.3}),
        testing::Values(TURN{"AsBuilt", {0, 0, 1}, 0, {0, 0, 1}}, TURN{"TurnedAboutX", {1, 0, 0}, 90, {0, -1, 0}})),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name; });

// A D6.8 hole through the roof tapped M8 ("ProcessMach" 57: a plain hole of a thread's tap drill takes the
// thread), a rib of the block 3 under it: its drill and its tap each break through as far as keeps them clear of
// the rib, and the hole is made, tapped through.
TEST_F(ThroughHoleSession, ATappedHoleIsTappedThroughClearOfARibUnderIt) {
    playOn(roofOverARib(6.8, 3), plat::IDNO, "57. 1\r\n");
    EXPECT_EQ(droppedLog().find(" X"), std::string::npos) << droppedLog();
    const NC_PROGRAM program = readNcListing(host::ncListing());
    // The tap's depth, and the deepest other cycle's (the drill's) with its tool's diameter.
    std::optional<double> tapped;
    std::optional<std::pair<double, double>> drilled;
    for (const NC_HOLE& h : program.holes) {
        if (std::hypot(h.world[0] - kX, h.world[1] - kY) > 1e-3) continue;
        const double depth = kMouth - h.world[2];
        if (h.cycle == "G84") tapped = std::max(tapped.value_or(0), depth);
        else if (!drilled || depth > drilled->first) drilled = {{depth, program.tools.at(h.tool).diameter}};
    }
    const double length = kMouth - kEnd;
    ASSERT_TRUE(tapped.has_value());
    ASSERT_TRUE(drilled.has_value());
    EXPECT_GE(*tapped, length - 1e-3);
    EXPECT_LT(*tapped, length + 3 - 0.04);
    EXPECT_GE(drilled->first - drilled->second / 2 / std::tan(kPointHalfAngle), length - 1e-3);
    EXPECT_LT(drilled->first, length + 3 - 0.04);
}

// A D8 hole from the top of a block into a D8.5 bore along X under it (its end where its wall meets the
// bore's, the bore's far wall 3.7 to 5.7 under that): drilled through, its breakthrough shortened as far as
// the point needs to stay above the far wall, and no further.
TEST_F(ThroughHoleSession, IntoACrossBoreIsDrilledThroughAboveItsFarWall) {
    constexpr double kR = 8.5 / 2;   // the bore's, its axis 12.5 under the hole's mouth
    HoleSpec bore = throughHole("bore", {0, kY, kMouth - 12.5}, {1, 0, 0}, 2 * kR);
    playOn({PartBuilder::block({100, 60, 30}, {0, 0, -10})
                .hole(bore)
                .hole(blindFlat("v", {kX, kY, kMouth}, kDown, 8, 11.5))
                .build()});
    const double end = 12.5 - std::sqrt(kR * kR - 16), point = 4 / std::tan(kPointHalfAngle);
    const std::optional<std::pair<double, double>> deepest = deepestOn({0, 0, 1});
    ASSERT_TRUE(deepest.has_value()) << droppedLog();
    EXPECT_NEAR(deepest->second, 8, 1e-3);
    // The full diameter leaves the hole's end; the point stays over the far wall under it, highest across the
    // bore's axis, at every radius but the last tenth of a millimetre, where the reach takes the tool to cut no
    // more than a wall; a third of a millimetre further down it would be in the wall.
    EXPECT_GE(deepest->first - point, end - 1e-3);
    const auto over = [&](double sunk, double reach) {
        for (double r = 0; r <= reach; r += 0.05) {
            const double cone = deepest->first + sunk - r / std::tan(kPointHalfAngle);   // below the mouth
            if (cone >= 12.5 + std::sqrt(kR * kR - r * r)) return false;
        }
        return true;
    };
    EXPECT_TRUE(over(0, 3.9));
    EXPECT_FALSE(over(0.3, 4));
}

}  // namespace
