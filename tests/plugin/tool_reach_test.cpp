// The tools' reach held against every solid of an assembly, as a user meets it: the main job played from the
// shipped session on a block with one hole at (30, 30) drilled down from its top (z 20) and another solid
// standing in the hole's way or clear of it, the assembly as built or turned; what the summary tells, what
// 26_Dropped.txt lists and what the NC listing cuts on the hole's axis. A bore of the other solid (a washer's,
// a bushing's) is a hole of its own, held as the block's is; a plate's two equal holes, one over a block, are
// held as one chain. A through hole with a solid right under it is told as not made through
// (through_holes_test.cpp holds the room under such holes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "host/api.h"
#include "host/builder/part_builder.h"
#include "host/state.h"
#include "platform/sys/files.h"
#include "plugin/base/globals.h"
#include "support/assembly_session.h"
#include "support/nc_reader.h"

namespace {

using namespace host::builder;
using host::Vec3;

struct REACH_CASE {
    const char* name;
    std::function<std::vector<BuiltPart>()> solids;   // the block first, then the others
    // The holes left out because a tool would meet material: the number of the solid each one's tool meets.
    std::vector<int> toldSolids;
    bool cutAtHole;                                    // the listing cuts at (30, 30)
    double depth = NAN;   // how far below the mouth (z 20) the deepest cycle there reaches; NaN: not held
    std::string settings{};   // of the settings file's "ProcessMach" section, before the run
    std::string cycle{};      // a cycle the listing makes at the hole, "" none held
    // The through holes told as not made through: the number of the solid right under each.
    std::vector<int> underSolids = {};
};

void PrintTo(const REACH_CASE& c, std::ostream* out) { *out << c.name; }

constexpr double kX = 30, kY = 30;

// The whole assembly turned about an axis through (30, 30, 10), which the hole's axis goes through; `axis`
// is where the hole's axis then runs, from (30, 30, 10) towards the mouth.
struct TURN {
    const char* name;
    Vec3 about;
    double degrees;
    Vec3 axis;
};
const TURN kTurns[] = {{"AsBuilt", {0, 0, 1}, 0, {0, 0, 1}},
                       {"TurnedAboutZ", {0, 0, 1}, 90, {0, 0, 1}},
                       {"TurnedAboutX", {1, 0, 0}, 90, {0, -1, 0}}};
void PrintTo(const TURN& t, std::ostream* out) { *out << t.name; }
constexpr Vec3 kCentre{kX, kY, 10};

BuiltPart blockWith(HoleSpec hole) { return PartBuilder::block({60, 60, 20}).hole(std::move(hole)).build(); }
BuiltPart pin(Vec3 foot, double length) { return PartBuilder::bar({foot, {0, 0, 1}, 4, length, 0}).build(); }
// A plate (z 10 to 20) with two equal D6 through holes, at (30, 30) and `offset` along x from it, and under
// the second a block standing from z 0 to `blockTop`. As built, the hole of the lower x leads their chain.
std::vector<BuiltPart> equalHolesOverABlock(double blockTop, double offset) {
    return {PartBuilder::block({60, 60, 10}, {0, 0, 10})
                .hole(throughHole("free", {kX, kY, 20}, {0, 0, -1}, 6))
                .hole(throughHole("blocked", {kX + offset, kY, 20}, {0, 0, -1}, 6))
                .build(),
            PartBuilder::block({20, 20, blockTop}, {kX + offset - 10, kY - 10, 0}).build()};
}
// The depth a D6 drill's point reaches through such a plate, with its breakthrough (half its diameter).
const double kThroughThePlate = 10 + 3 + 3 / std::tan(59 * M_PI / 180);
HoleSpec counterbore(double d, double cbD, double cbDepth) {
    return counterbored("c", {kX, kY, 20}, {0, 0, -1}, d, cbD, cbDepth);
}
HoleSpec countersinkD16() { return countersunk("c", {kX, kY, 20}, {0, 0, -1}, 6.6, 16, 90); }
// A screw's head D10 x 4 standing on the block's top, its edge `gap` beyond `rim` from the hole's axis.
BuiltPart headBeside(double rim, double gap) {
    return PartBuilder::bar({{kX + rim + gap + 5, kY, 20}, {0, 0, 1}, 10, 4, 0}).build();
}

// A clamp 4 high standing on the block's top from x `from` on, across the block.
BuiltPart clampFrom(double from) { return PartBuilder::block({10, 60, 4}, {from, 0, 20}).build(); }

class ReachSession : public AssemblySessionFixture {
protected:
    // The count the summary tells of holes left out for what a tool would meet (0 when it tells none).
    int toldInSummary(const std::regex& told) {
        for (const std::string& line : transcript().lines())
            if (std::smatch m; std::regex_search(line, m, told)) return std::stoi(m[1].str());
        return 0;
    }
    // The solids that the holes 26_Dropped.txt tells a tool meeting a solid at meet (with `under`, the solids
    // under the through holes told as not made through), in ascending order.
    std::vector<int> solidsToldInLog(bool under = false) {
        std::vector<int> solids;
        const std::string log = plat::readFile(g_globals->tmpDir + "/26_Dropped.txt").value_or("");
        static const std::regex meets(R"(X\S+ Y\S+ Z\S+ D\S+ its D\S+ tool would run into solid (\d+) at depth)");
        static const std::regex notThrough(R"(X\S+ Y\S+ Z\S+ D\S+ not made through: solid (\d+) lies)");
        const std::regex& told = under ? notThrough : meets;
        for (std::size_t at = 0, end; at < log.size(); at = end + 1) {
            end = log.find('\n', at);
            if (end == std::string::npos) end = log.size();
            const std::string line = log.substr(at, end - at);
            if (std::smatch m; std::regex_search(line, m, told)) solids.push_back(std::stoi(m[1].str()));
            EXPECT_EQ(line.find(" depth -0 "), std::string::npos) << line;
        }
        std::sort(solids.begin(), solids.end());
        return solids;
    }
    // Whether the listing makes the cycle on the line through kCentre along `axis`.
    bool cyclesOn(const Vec3& axis, const std::string& cycle) {
        for (const NC_HOLE& h : readNcListing(host::ncListing()).holes)
            if (h.cycle == cycle && onAxis(h, axis)) return true;
        return false;
    }
    static bool onAxis(const NC_HOLE& h, const Vec3& axis) {
        Vec3 off{h.world[0] - kCentre[0], h.world[1] - kCentre[1], h.world[2] - kCentre[2]};
        const double along = off[0] * axis[0] + off[1] * axis[1] + off[2] * axis[2];
        for (int i = 0; i < 3; ++i) off[i] -= along * axis[i];
        return std::hypot(off[0], off[1], off[2]) < 1e-3;
    }
    // How far below the mouth the deepest cycle of the listing on the line through kCentre (moved `x` along X)
    // along `axis` reaches; nullopt when none cuts there.
    std::optional<double> deepestOn(const Vec3& axis, double x = 0) {
        const NC_PROGRAM program = readNcListing(host::ncListing());
        EXPECT_TRUE(program.errors.empty()) << program.errors.front();
        std::optional<double> deepest;
        for (const NC_HOLE& h : program.holes) {
            Vec3 off{h.world[0] - kCentre[0] - x, h.world[1] - kCentre[1], h.world[2] - kCentre[2]};
            const double along = off[0] * axis[0] + off[1] * axis[1] + off[2] * axis[2];
            for (int i = 0; i < 3; ++i) off[i] -= along * axis[i];
            if (std::hypot(off[0], off[1], off[2]) < 1e-3) deepest = std::max(deepest.value_or(-1e9), 10 - along);
        }
        return deepest;
    }
};

class ToolReach : public ReachSession, public testing::WithParamInterface<std::tuple<REACH_CASE, TURN>> {};

TEST_P(ToolReach, AHoleIsMadeOnlyWhereEveryToolFindsItsWayClear) {
    const auto& [c, turn] = GetParam();
    std::vector<BuiltPart> solids = c.solids();
    for (BuiltPart& s : solids) s = placedPart(s, kCentre, turn.about, turn.degrees * M_PI / 180);
    playOn(solids, plat::IDNO, c.settings);
    static const std::regex toolsMeet(R"((\d+) holes were left out: one of their tools would run into material)");
    EXPECT_EQ(toldInSummary(toolsMeet), static_cast<int>(c.toldSolids.size()));
    std::vector<int> expected = c.toldSolids;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(solidsToldInLog(), expected);
    EXPECT_EQ(solidsToldInLog(true), c.underSolids);
    // No hole of these meets another hole: another solid in a hole's way is told as the solid it is.
    static const std::regex intoHole(R"((\d+) holes run into another hole)");
    EXPECT_EQ(toldInSummary(intoHole), 0);
    const std::optional<double> deepest = deepestOn(turn.axis);
    EXPECT_EQ(deepest.has_value(), c.cutAtHole);
    if (deepest && !std::isnan(c.depth)) {
        EXPECT_NEAR(*deepest, c.depth, 1e-3);
    }
    if (!c.cycle.empty()) {
        EXPECT_TRUE(cyclesOn(turn.axis, c.cycle)) << c.cycle;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Assemblies, ToolReach,
    testing::Combine(testing::Values(
        // A D4 pin on the floor (z 15) of a D30 x 5 counterbore over a D6 through hole.
        REACH_CASE{"PinOnCounterboreFloorTopAboveTheBlock",
                   [] { return std::vector{blockWith(counterbore(6, 30, 5)), pin({kX + 6, kY, 15}, 10)}; }, {2}, false},
        REACH_CASE{"PinOnCounterboreFloorInsideIt",
                   [] { return std::vector{blockWith(counterbore(6, 30, 5)), pin({kX + 10, kY, 15}, 3)}; }, {2}, false},
        // A D12 ball resting in the mouth of a D10 through hole.
        REACH_CASE{"BallInTheMouth",
                   [] {
                       return std::vector{blockWith(throughHole("t", {kX, kY, 20}, {0, 0, -1}, 10)),
                                          ballPart({kX, kY, 20 + std::sqrt(36.0 - 25.0)}, 12)};
                   },
                   {2}, false},
        // A D8 ball on the flat floor (z 12) of a D10 blind hole.
        REACH_CASE{"BallOnAFlatFloor",
                   [] {
                       return std::vector{blockWith(blindFlat("b", {kX, kY, 20}, {0, 0, -1}, 10, 8)),
                                          ballPart({kX, kY, 16}, 8)};
                   },
                   {2}, false},
        // An O-ring (R8 r1.5) on the floor (z 16) of a D20 x 4 counterbore.
        REACH_CASE{"RingOnCounterboreFloor",
                   [] { return std::vector{blockWith(counterbore(8, 20, 4)), ringPart({kX, kY, 17.5}, {0, 0, 1}, 8, 1.5)}; },
                   {2}, false},
        // A washer (OD11 ID7 x 1.5) on the floor (z 14) of a D12 x 6 counterbore: the counterbore's mill meets
        // the washer; the washer's bore is a hole of its own, not made through, the block's floor right under it.
        REACH_CASE{"WasherOnCounterboreFloor",
                   [] { return std::vector{blockWith(counterbore(6.6, 12, 6)), tubePart({kX, kY, 14}, 11, 7, 1.5)}; },
                   {2}, false, NAN, {}, {}, {1}},
        // A bushing (OD16 ID8) filling a D16 through bore: the bore's drill meets the bushing; the bushing's own
        // bore is clear to drill.
        REACH_CASE{"BushingInAThroughBore",
                   [] {
                       return std::vector{blockWith(throughHole("t", {kX, kY, 20}, {0, 0, -1}, 16)),
                                          tubePart({kX, kY, 0}, 16, 8, 20)};
                   },
                   {2}, true},
        // Controls that are machined as before; a washer standing on the top beside the counterbore has its bore
        // told as not made through, the block right under it.
        REACH_CASE{"WasherBesideTheCounterboreOutOfEveryToolsReach",
                   [] {
                       return std::vector{blockWith(counterbore(6.6, 12, 6)), tubePart({kX + 20, kY, 20}, 11, 7, 1.5)};
                   },
                   {}, true, NAN, {}, {}, {1}},
        REACH_CASE{"EmptyCounterbore", [] { return std::vector{blockWith(counterbore(6, 30, 5))}; }, {}, true},
        REACH_CASE{"PinBesideTheHoleOutOfEveryToolsReach",
                   [] { return std::vector{blockWith(counterbore(6, 30, 5)), pin({kX + 22, kY, 20}, 10)}; }, {}, true},
        REACH_CASE{"CoaxialBlindHolesFromBothFaces",
                   [] {
                       return std::vector{PartBuilder::block({60, 60, 20})
                                              .hole(blindFlat("top", {kX, kY, 20}, {0, 0, -1}, 8, 6))
                                              .hole(blindFlat("bottom", {kX, kY, 0}, {0, 0, 1}, 8, 6))
                                              .build()};
                   },
                   {}, true},
        // Two equal through holes of a plate, a block 0.5 under one of them, too little for the drill's point:
        // that one is told as not made through, the other drilled through whichever of the two leads their
        // chain.
        REACH_CASE{"EqualHolesOneOverABlock",
                   [] { return equalHolesOverABlock(9.5, 15); }, {}, true, kThroughThePlate, {}, {}, {2}},
        // The block touching the plate under one of them: that one is told, the other is drilled through, though
        // the one told leads their chain.
        REACH_CASE{"EqualHolesOneOnABlock",
                   [] { return equalHolesOverABlock(10, -15); }, {}, true, kThroughThePlate, {}, {}, {2}},
        // A D6.6 hole's 90 degree countersink D16 milled with the conical mill made for it, its cone rising over
        // the countersink to D16 at the mouth, then straight: an O-ring seated in the countersink, and a clamp
        // standing on the top 0.5 over the rim, are in the mill's way; a screw's head D10 x 4 0.5 beyond the rim,
        // a wall of the block 2 beyond it and a clamp 4 beyond it are clear of it.
        REACH_CASE{"ORingInTheCountersink",
                   [] {
                       return std::vector{blockWith(countersinkD16()),
                                          ringPart({kX, kY, 17 + std::sqrt(2.0)}, {0, 0, 1}, 5, 1)};
                   },
                   {2}, false},
        REACH_CASE{"ClampOverTheCountersinksRim",
                   [] { return std::vector{blockWith(countersinkD16()), clampFrom(kX + 7.5)}; }, {2}, false},
        REACH_CASE{"HeadHalfAMillimetreBeyondTheCountersink",
                   [] { return std::vector{blockWith(countersinkD16()), headBeside(8, 0.5)}; }, {}, true},
        REACH_CASE{"WallTwoBeyondTheCountersink",
                   [] {
                       return std::vector{
                           PartBuilder::block({60, 60, 20}).box({10, 60, 10}, {kX + 10, 0, 20}).hole(countersinkD16()).build()};
                   },
                   {}, true},
        REACH_CASE{"ClampFourBeyondTheCountersink",
                   [] { return std::vector{blockWith(countersinkD16()), clampFrom(kX + 12)}; }, {}, true},
        // A D30 x 5 counterbore over a D6 through hole, a head over its rim by 0.1: the made D30 end mill
        // would come down through the head's edge, whatever its size; a head 0.05 off the rim is clear.
        REACH_CASE{"HeadATenthOverTheCounterbore", [] { return std::vector{blockWith(counterbore(6, 30, 5)), headBeside(15, -0.1)}; },
                   {2}, false},
        REACH_CASE{"HeadOffTheCounterbore", [] { return std::vector{blockWith(counterbore(6, 30, 5)), headBeside(15, 0.05)}; },
                   {}, true},
        // A pin standing in the cone a blind hole's drill leaves: the drill's point is in its way.
        REACH_CASE{"PinInTheConeOfABlindHole",
                   [] {
                       return std::vector{blockWith(blindTipped("b", {kX, kY, 20}, {0, 0, -1}, 10, 10)),
                                          PartBuilder::bar({{kX + 1, kY, 8.5}, {0, 0, 1}, 1, 1, 0}).build()};
                   },
                   {2}, false},
        // A D6.8 hole tapped M8 ("ProcessMach" 57: a plain hole of a thread's tap drill takes the thread): the tap
        // is held to the thread's minor diameter, whose crests it cuts into the bore.
        REACH_CASE{"TappedHole", [] { return std::vector{blockWith(throughHole("t", {kX, kY, 20}, {0, 0, -1}, 6.8))}; },
                   {}, true, NAN, "57. 1\r\n", "G84"},
        REACH_CASE{"PlateStackedOnAnotherWithOneHoleThroughBoth",
                   [] {
                       return std::vector{
                           PartBuilder::block({60, 60, 10}, {0, 0, 10})
                               .hole(throughHole("upper", {kX, kY, 20}, {0, 0, -1}, 8))
                               .build(),
                           PartBuilder::block({60, 60, 10}).hole(throughHole("lower", {kX, kY, 10}, {0, 0, -1}, 8)).build()};
                   },
                   {}, true}),
                     testing::ValuesIn(kTurns)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// Asked whether the holes that cannot be reached are made all the same, the user says Yes: the tools' reach
// still leaves out the one leading the chain, not made through, and the chain's other hole is made (No: the
// table's row).
using ReachAnswered = ReachSession;

TEST_F(ReachAnswered, AChainLedByAHoleThatCannotBeReachedMakesItsOtherHoleOnYes) {
    playOn(equalHolesOverABlock(10, -15), plat::IDYES);
    EXPECT_EQ(solidsToldInLog(true), std::vector<int>{2});
    EXPECT_FALSE(deepestOn({0, 0, 1}, -15).has_value());
    EXPECT_TRUE(deepestOn({0, 0, 1}).has_value());
}

}  // namespace
