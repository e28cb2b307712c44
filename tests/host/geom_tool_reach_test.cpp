// Where a tool's column first holds material of the part's solids: a block 60 x 60 x 20 with holes drilled
// down from its top (z 20) and other solids in or over them; the column runs down from the hole's mouth
// (t 0) along -Z, a plain one of its radius and point or a tool of the shape its record gives.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "host/api.h"
#include "host/api_reach.h"
#include "host/builder/part_builder.h"
#include "host/geom/surface_entities.h"
#include "host/geom/tool_reach.h"
#include "host/state.h"
#include "platform/ui/driver.h"
#include "support/case_names.h"
#include "support/tool_shapes.h"

namespace {

using namespace host::builder;
using host::Vec3;

struct REACH_CASE {
    const char* name;
    std::function<std::vector<BuiltPart>()> solids;   // in part order
    Vec3 at;                                          // the column's axis point (its mouth)
    double top, bottom, radius, point;
    int solid;                                        // the solid met, 0 none
    double from, to;                                  // where the first material lies
    bool secondExcluded = false;                      // the second solid excluded from machining
    bool byKernel = false;                            // decided only by the kernel's distance
    tool_profile profile{};                           // the tool's shape, its tip at `bottom` (radius unread)
    Vec3 axis{0, 0, -1};                              // the column's way down
};

BuiltPart block(HoleSpec hole) { return PartBuilder::block({60, 60, 20}).hole(std::move(hole)).build(); }
HoleSpec through(double d) { return throughHole("t", {30, 30, 20}, {0, 0, -1}, d); }
// A bar of `d` across the column along x, its axis `off` from the column's and at height z.
BuiltPart pinAcross(double off, double z, double d) {
    return PartBuilder::bar({{20, 30 + off, z}, {1, 0, 0}, d, 20, 0}).build();
}
// A screw's head, D10 x 4, standing on the block's top with its edge `gap` beyond `rim` from the hole's axis.
BuiltPart headBeside(double rim, double gap) {
    return PartBuilder::bar({{30 + rim + gap + 5, 30, 20}, {0, 0, 1}, 10, 4, 0}).build();
}
// A cube of 4 with its planes written as offsets (a surface only the kernel measures), its least corner at `at`.
BuiltPart offsetCube(const Vec3& at) { return offsetPlanesPart(PartBuilder::block({4, 4, 4}, at).build(), 1); }

// The shape a tool's record gives, a conical mill's cone over `taper`, its shank `shank` across where given.
tool_profile profileOf(std::int16_t type, double diameter, double angle = 0, double flute = 0, double corner = 0,
                       double taper = 0, double shank = 0) {
    tp_tool tool = shapedTool(type, diameter, angle, flute, corner);
    if (shank > 0) tool.secondDiameter = shank;
    tool_profile profile;
    EXPECT_EQ(tool_profile_of(&tool, &profile, taper), 1);
    return profile;
}
// The conical mill the tables make for a D6.6 hole's 90 degree countersink D16 (4.7 deep): its tip D6.6, its
// flutes as long as the countersink and the hole's diameter again, its cone over the countersink's 4.7, D16 at
// its top, then straight.
tool_profile conicalMill() { return profileOf(17, 6.6, 45, 4.7 + 6.6, 0, 4.7); }
// A D6.6 through hole whose mouth is rounded R1.
BuiltPart roundedMouth() {
    HoleSpec hole = through(6.6);
    hole.entryFillet = 1;
    return block(hole);
}
BuiltPart countersunkD16() { return block(countersunk("c", {30, 30, 20}, {0, 0, -1}, 6.6, 16, 90)); }
// A flange (z 100 to 110) on a column standing beside it, a counterbore D20.6 x 5 over a D14.3 through hole
// opening downwards at (30, 30); an arm of the column 60 to 80 under the hole's mouth ends `gap` from its axis.
BuiltPart flange(double gap) {
    return PartBuilder::block({60, 60, 10}, {0, 0, 100})
        .box({10, 60, 100}, {0, 0, 0})
        .box({20 - gap, 10, 20}, {10, 25, 20})
        .hole(counterbored("c", {30, 30, 100}, {0, 0, 1}, 14.3, 20.6, 5))
        .build();
}

class ReachFixture : public testing::Test {
protected:
    void SetUp() override {
        plat::driver().reset();
        host::newPart();
    }
    column_hit ask(const REACH_CASE& c) {
        store(c);
        return query(c);
    }
    void store(const REACH_CASE& c) {
        int n = 0;
        for (const BuiltPart& s : c.solids()) {
            EXPECT_TRUE(s.ok()) << s.error;
            const db_ptr stored = host::storeSolidEntity(s.solid, 3, 1, "solid");
            if (c.secondExcluded && ++n == 2) {
                ent e{};
                EXPECT_EQ(get_ent_from_eptr(stored, &e), 1);
                e.solid.flags |= kSolidExcluded;
                EXPECT_EQ(rewrite_ent(&e, 0), 1);
            }
        }
    }
    static column_hit query(const REACH_CASE& c) {
        tool_column column;
        std::copy(c.at.begin(), c.at.end(), column.axisPt);
        std::copy(c.axis.begin(), c.axis.end(), column.axisDir);
        column.profile = c.profile;
        column.top = c.top;
        column.bottom = c.bottom;
        column.radius = c.radius;
        column.pointLength = c.point;
        column.tolerance = 0.02;
        reach_solids* solids = reach_solids_make();
        column_hit hit;
        hit.solid = reach_first_material(solids, &column, &hit) == 1 ? hit.solid : 0;
        reach_solids_free(solids);
        return hit;
    }
};

class ToolReach : public ReachFixture, public testing::WithParamInterface<REACH_CASE> {};

// Asked again once what was learnt is let go (no answer kept), the answer is the same.
TEST_P(ToolReach, TheFirstMaterialInAColumnIsItsSolidsWhereverItLies) {
    const REACH_CASE& c = GetParam();
    const column_hit hit = ask(c);
    EXPECT_EQ(hit.solid, c.solid);
    if (c.solid != 0) {
        EXPECT_GE(hit.at, c.from - 1e-6);
        EXPECT_LE(hit.at, c.to + 1e-6);
    }
    EXPECT_GE(host::reachAnswersKept(), 1u);
    reach_solids_forget();
    EXPECT_EQ(host::reachAnswersKept(), 0u);
    const column_hit again = query(c);
    EXPECT_EQ(again.solid, hit.solid);
    EXPECT_EQ(again.at, hit.at);
}

// Where the kernel cannot measure a face, the column is never taken as clear of it: a column the closed forms
// and the faces' pieces decide is answered as well without the kernel, and asks it nothing; any other is told
// as running into material, no deeper than where it does.
TEST_P(ToolReach, AFaceTheKernelCannotMeasureIsNeverTakenAsClear) {
    const REACH_CASE& c = GetParam();
    host::failReachKernel(true);
    const std::size_t before = host::reachKernelAsks();
    const column_hit hit = ask(c);
    host::failReachKernel(false);
    EXPECT_EQ(host::reachKernelAsks() > before, c.byKernel);
    if (!c.byKernel) {
        EXPECT_EQ(hit.solid, c.solid);
        if (c.solid != 0) {
            EXPECT_GE(hit.at, c.from - 1e-6);
            EXPECT_LE(hit.at, c.to + 1e-6);
        }
    } else {
        EXPECT_NE(hit.solid, 0);
        if (c.solid != 0) {
            EXPECT_LE(hit.at, c.to + 1e-6);
        }
    }
}

// The answers kept for the standing solids are each column's own: a column like one asked before but deeper
// (two tools of one diameter to two depths, a depth changed in the tables between runs) meets the pin standing
// in the bore below the first one's end.
TEST_F(ReachFixture, AColumnDeeperThanOneAskedBeforeIsAskedAnew) {
    REACH_CASE shallow{"", [] {
        return std::vector{block(through(10)), PartBuilder::bar({{33, 30, 6}, {0, 0, 1}, 1, 2, 0}).build()};
    }, {30, 30, 20}, -30, 10, 5, 0, 0, 0, 0};
    EXPECT_EQ(ask(shallow).solid, 0);
    REACH_CASE deep = shallow;
    deep.bottom = 15;
    const column_hit hit = query(deep);
    EXPECT_EQ(hit.solid, 2);
    EXPECT_NEAR(hit.at, 12, 1e-6);
}

// The hole's own walls, known to the tool only to the measures recognised, are held to their wider tolerance;
// every other face's material to the column's own: a tool 0.03 wider than two stacked plates' D10 bore passes the
// walls of the plate's bore the hole was recognised in (and its top round the mouth) and meets the other plate's
// at its top; a tool 0.045 wider meets a lug of the first plate standing on its top beside the mouth, 0.03 inside
// the tool.
TEST_F(ReachFixture, TheHolesOwnWallsAreHeldToTheirOwnTolerance) {
    const auto first = [&](std::vector<column_face> walls, double radius = 5.03) {
        tool_column column;
        column.axisPt[0] = column.axisPt[1] = 30;
        column.axisPt[2] = 20;
        column.top = -30;
        column.bottom = 30;
        column.radius = radius;
        column.tolerance = 0.02;
        column.wallTolerance = 0.05;
        std::copy(walls.begin(), walls.end(), column.wallFaces);
        reach_solids* solids = reach_solids_make();
        column_hit hit;
        hit.solid = reach_first_material(solids, &column, &hit) == 1 ? hit.solid : 0;
        reach_solids_free(solids);
        return hit;
    };
    // The plates stored, the faces of each one's bore.
    const auto stack = [](const BuiltPart& upper) {
        const BuiltPart lower =
            PartBuilder::block({60, 60, 20}, {0, 0, -20}).hole(throughHole("t", {30, 30, 0}, {0, 0, -1}, 10)).build();
        std::vector<std::vector<column_face>> walls;
        for (const BuiltPart* part : {&upper, &lower}) {
            EXPECT_TRUE(part->ok()) << part->error;
            ent e{};
            EXPECT_EQ(get_ent_from_eptr(host::storeSolidEntity(part->solid, 3, 1, "plate"), &e), 1);
            walls.emplace_back();
            for (const int face : part->holeFaces.at(0)) walls.back().push_back({e.id, face});
        }
        return walls;
    };
    const std::vector<std::vector<column_face>> plates = stack(block(through(10)));
    EXPECT_EQ(first({}).solid, 1);
    const column_hit past = first(plates[0]);
    EXPECT_EQ(past.solid, 2);
    EXPECT_NEAR(past.at, 20, 0.01);
    std::vector<column_face> both = plates[0];
    both.insert(both.end(), plates[1].begin(), plates[1].end());
    EXPECT_EQ(first(both).solid, 0);

    host::newPart();
    const std::vector<std::vector<column_face>> lugged =
        stack(PartBuilder::block({60, 60, 20}).box({5, 4.5, 2}, {34.99, 30.5, 20}).hole(through(10)).build());
    both = lugged[0];
    both.insert(both.end(), lugged[1].begin(), lugged[1].end());
    const column_hit lug = first(both, 5.045);
    EXPECT_EQ(lug.solid, 1);
    EXPECT_NEAR(lug.at, -2, 0.01);
}

const double kTip118 = 5 / std::tan(59 * M_PI / 180);

INSTANTIATE_TEST_SUITE_P(
    Columns, ToolReach,
    testing::Values(
        // A tool of the hole's own diameter passes along its walls and out of its far end.
        REACH_CASE{"AlongTheWalls", [] { return std::vector{block(through(10))}; }, {30, 30, 20}, -30, 25, 5, 3, 0, 0, 0},
        REACH_CASE{"WiderThanTheHole", [] { return std::vector{block(through(10))}; }, {30, 30, 20}, -30, 25, 5.2, 0,
                   1, 0, 0},
        // A drill's point of the hole's own tip angle stops in it; a sharper one goes past its tip.
        REACH_CASE{"PointOfTheTipsAngle",
                   [] { return std::vector{block(blindTipped("b", {30, 30, 20}, {0, 0, -1}, 10, 10))}; },
                   {30, 30, 20}, -30, 10, 5, kTip118, 0, 0, 0},
        REACH_CASE{"SharperPoint",
                   [] { return std::vector{block(blindTipped("b", {30, 30, 20}, {0, 0, -1}, 10, 10))}; },
                   {30, 30, 20}, -30, 10, 5, kTip118 + 1, 1, 10, 10 + kTip118 + 1},
        // Beside the hole, in the block with no face near: all material, from the column's top.
        REACH_CASE{"InsideTheBlock", [] { return std::vector{block(through(10))}; }, {10, 10, 20}, 2, 10, 2, 0, 1, 2, 2},
        // A plug filling the hole, its walls on the hole's: the second solid, from its top.
        REACH_CASE{"PlugFillingTheHole",
                   [] {
                       return std::vector{block(through(10)), PartBuilder::bar({{30, 30, 0}, {0, 0, 1}, 10, 20, 0}).build()};
                   },
                   {30, 30, 20}, -30, 10, 5, 0, 2, 0, 0},
        // A ball over the mouth, its top 11 above it, and a pin standing off the axis within the column.
        REACH_CASE{"BallOverTheMouth", [] { return std::vector{block(through(10)), ballPart({30, 30, 25}, 12)}; },
                   {30, 30, 20}, -30, 25, 5, 0, 2, -11, -5},
        REACH_CASE{"PinOffTheAxis",
                   [] {
                       return std::vector{block(through(10)),
                                          PartBuilder::bar({{33, 30, 25}, {0, 0, 1}, 2, 10, 0}).build()};
                   },
                   {30, 30, 20}, -30, 25, 5, 0, 2, -15, -15},
        REACH_CASE{"PinBesideTheColumn",
                   [] {
                       return std::vector{block(through(10)),
                                          PartBuilder::bar({{37, 30, 25}, {0, 0, 1}, 2, 10, 0}).build()};
                   },
                   {30, 30, 20}, -30, 25, 5, 0, 0, 0, 0},
        // A solid excluded from machining is not in the tools' way.
        REACH_CASE{"ExcludedPinOffTheAxis",
                   [] {
                       return std::vector{block(through(10)),
                                          PartBuilder::bar({{33, 30, 25}, {0, 0, 1}, 2, 10, 0}).build()};
                   },
                   {30, 30, 20}, -30, 25, 5, 0, 0, 0, 0, true},
        // Cylinders and cones across the column: a pin over the mouth, off the axis but within the column, is
        // met; one slanted past it at 0.5 from its side, a hole crossing the bore and a drill's tip breaking
        // into it, cut back to its wall, are not.
        // Met where it first comes in, its top 3 off the axis (-6), not where it comes nearest the axis (-5);
        // a D6 pin 6 off, where its side passes the column's (-7.82); before a ball of a third solid whose top
        // is lower (-5.5).
        REACH_CASE{"PinAcrossTheColumn", [] { return std::vector{block(through(10)), pinAcross(3, 25, 2)}; },
                   {30, 30, 20}, -30, 25, 5, 0, 2, -6, -5.995},
        REACH_CASE{"WidePinAcrossTheColumnsSide", [] { return std::vector{block(through(10)), pinAcross(6, 25, 6)}; },
                   {30, 30, 20}, -30, 25, 5, 0, 2, -5 - std::sqrt(9 - 1.02 * 1.02), -5 - std::sqrt(9 - 1.02 * 1.02) + 0.005},
        REACH_CASE{"PinAcrossTheColumnOverABall",
                   [] { return std::vector{block(through(10)), pinAcross(3, 25, 2), ballPart({30, 30, 23.5}, 4)}; },
                   {30, 30, 20}, -30, 25, 5, 0, 2, -6, -5.995},
        REACH_CASE{"PinSlantedPastTheColumn",
                   [] {
                       const double s = std::sqrt(0.5), off = 6.5;
                       const Vec3 base{30 + off * s - 10 * s, 30 - off * s - 10 * s, 25};
                       return std::vector{block(through(10)), PartBuilder::bar({base, {s, s, 0}, 2, 20, 0}).build()};
                   },
                   {30, 30, 20}, -30, 25, 5, 0, 0, 0, 0},
        REACH_CASE{"HoleAcrossTheBore",
                   [] {
                       return std::vector{PartBuilder::block({60, 60, 20})
                                              .hole(through(10))
                                              .hole(throughHole("x", {0, 30, 10}, {1, 0, 0}, 6))
                                              .build()};
                   },
                   {30, 30, 20}, -30, 25, 5, 0, 0, 0, 0},
        REACH_CASE{"DrillTipBreakingIntoTheBore",
                   [] {
                       return std::vector{PartBuilder::block({60, 60, 20})
                                              .hole(through(10))
                                              .hole(blindTipped("x", {0, 28, 10}, {1, 0, 0}, 6, 24))
                                              .build()};
                   },
                   {30, 30, 20}, -30, 25, 5, 0, 0, 0, 0},
        // A pin standing in the bore below the column's end, 3.5 from its axis: inside the column's radius,
        // yet beside its point, which has narrowed to 1.6 where the pin's top lies.
        REACH_CASE{"PinBesideThePoint",
                   [] {
                       return std::vector{block(through(10)),
                                          PartBuilder::bar({{34, 30, 3}, {0, 0, 1}, 1, 5, 0}).build()};
                   },
                   {30, 30, 20}, -30, 10, 5, 3, 0, 0, 0},
        // A ring over the mouth about an axis beside the column's, which no line across it keeps out: the
        // column through its hole, 2 inside the tube, is clear; moved 2.5 over, it runs into the tube.
        REACH_CASE{"ThroughARing",
                   [] { return std::vector{block(through(10)), ringPart({32, 30, 25}, {0, 0, 1}, 10, 1)}; },
                   {30, 30, 20}, -30, 25, 5, 0, 0, 0, 0},
        REACH_CASE{"IntoARing",
                   [] { return std::vector{block(through(10)), ringPart({34.5, 30, 25}, {0, 0, 1}, 10, 1)}; },
                   {30, 30, 20}, -30, 25, 5, 0, 2, -6, -4},
        // A plate tilted 30 degrees over the mouth, its end 1 from the axis: met first where its top comes
        // in at the column's side, 2.3 above where its end edge does.
        REACH_CASE{"TiltedPlateShortOfTheAxis",
                   [] {
                       return std::vector{
                           block(through(10)),
                           placedPart(PartBuilder::block({20, 10, 2}, {20, 32, 30}).build(), {30, 32, 30}, {1, 0, 0},
                                      M_PI / 6)};
                   },
                   {30, 30, 20}, -30, 25, 5, 0, 2, -14.1, -13.95},
        // The same plate across the axis: met where its top comes in at the column's side, not on the axis.
        REACH_CASE{"TiltedPlateAcrossTheAxis",
                   [] {
                       return std::vector{
                           block(through(10)),
                           placedPart(PartBuilder::block({20, 20, 2}, {20, 20, 30}).build(), {30, 30, 30}, {1, 0, 0},
                                      M_PI / 6)};
                   },
                   {30, 30, 20}, -30, 25, 5, 0, 2, 20 - (30 + 2 / std::cos(M_PI / 6) + 4.98 * std::tan(M_PI / 6)),
                   20 - (30 + 2 / std::cos(M_PI / 6) + 4.98 * std::tan(M_PI / 6)) + 0.005},
        // Anything half a millimetre across in the column is met: a ball and a cube beside its axis.
        REACH_CASE{"HalfMillimetreBall",
                   [] { return std::vector{block(through(10)), ballPart({34.5, 30, 10}, 0.5)}; },
                   {30, 30, 20}, -30, 25, 5, 0, 2, 9.75, 9.755},
        REACH_CASE{"HalfMillimetreCube",
                   [] {
                       return std::vector{block(through(10)), PartBuilder::block({0.5, 0.5, 0.5}, {34.2, 29.75, 9.75}).build()};
                   },
                   {30, 30, 20}, -30, 25, 5, 0, 2, 9.75, 9.75},
        // A pin lying across the bore beside the axis, in a drill's point: nearer the axis (3.8) than the point
        // is wide at its middle, which falls short of it; its top, 4.3 off, where the point is wider, is met.
        REACH_CASE{"PinLyingInTheDrillsPoint",
                   [] { return std::vector{block(through(10)), pinAcross(4.3, 20 - 10.77, 1)}; },
                   {30, 30, 20}, -30, 10, 5, kTip118, 2, 10.27, 10.77},
        // A countersink D16 milled with the conical mill made for it: clear of the block along its cone, it
        // holds an O-ring seated in the countersink (its top 0.586 under the mouth), and a screw's head standing
        // 0.5 over the rim, its top; one 0.5 beyond it is clear, the mill going straight up from the rim. The
        // cone's tip is at the countersink's foot, 4.7 down.
        REACH_CASE{"ConicalMillInItsCountersink", [] { return std::vector{countersunkD16()}; }, {30, 30, 20}, -30,
                   4.7, 0, 0, 0, 0, 0, false, false, conicalMill()},
        REACH_CASE{"ConicalMillOverAnORing",
                   [] { return std::vector{countersunkD16(), ringPart({30, 30, 15.3 + 1.7 + std::sqrt(2.0)}, {0, 0, 1}, 5, 1)}; },
                   {30, 30, 20}, -30, 4.7, 0, 0, 2, 3 - std::sqrt(2.0) - 1, 3 - std::sqrt(2.0) - 1 + 0.005, false, false,
                   conicalMill()},
        REACH_CASE{"ConicalMillUnderAHeadOverTheRim", [] { return std::vector{countersunkD16(), headBeside(8, -0.5)}; },
                   {30, 30, 20}, -30, 4.7, 0, 0, 2, -4, -3.995, false, false, conicalMill()},
        REACH_CASE{"ConicalMillByAHeadHalfAMillimetreOff", [] { return std::vector{countersunkD16(), headBeside(8, 0.5)}; },
                   {30, 30, 20}, -30, 4.7, 0, 0, 0, 0, 0, false, false, conicalMill()},
        // An edge-radius mill D6.6 R1 down to the foot of the hole's rounded mouth: its round fits the mouth's
        // (which the kernel's distance tells), and its body (R4.3) meets a washer (OD14 ID7.6) lying on the top
        // over the round.
        REACH_CASE{"EdgeRadiusMillInItsRound", [] { return std::vector{roundedMouth()}; }, {30, 30, 20}, -30, 1, 0, 0, 0,
                   0, 0, false, true, profileOf(15, 6.6, 0, 10, 1)},
        REACH_CASE{"EdgeRadiusMillUnderAWasherOverTheRound",
                   [] { return std::vector{roundedMouth(), tubePart({30, 30, 20}, 14, 7.6, 1.5)}; }, {30, 30, 20}, -30, 1,
                   0, 0, 2, -1.5, -1.495, false, false, profileOf(15, 6.6, 0, 10, 1)},
        // A D6 end mill to the floor of a D6 hole 5 deep, its flutes 6 long and its shank D12: the shank comes
        // down to 1 over the mouth and meets a head standing 1 beyond a rim of 3, which the flutes pass.
        REACH_CASE{"ShankOverAHeadTheFlutesPass",
                   [] { return std::vector{block(blindFlat("b", {30, 30, 20}, {0, 0, -1}, 6, 5)), headBeside(3, 1)}; },
                   {30, 30, 20}, -30, 5, 0, 0, 2, -4, -3.995, false, false, profileOf(10, 6, 0, 6, 0, 0, 12)},
        // A D30 end mill down a D30 counterbore: a head over its rim by 0.1 or 0.15 is met at its top; one 0.05
        // off it is clear. The tolerance is the part's, whatever the tool's size.
        REACH_CASE{"EndMillUnderAHeadOverTheRim",
                   [] { return std::vector{block(counterbored("c", {30, 30, 20}, {0, 0, -1}, 6, 30, 5)), headBeside(15, -0.1)}; },
                   {30, 30, 20}, -30, 5, 15, 0, 2, -4, -3.995},
        REACH_CASE{"EndMillUnderAHeadFurtherOverTheRim",
                   [] { return std::vector{block(counterbored("c", {30, 30, 20}, {0, 0, -1}, 6, 30, 5)), headBeside(15, -0.15)}; },
                   {30, 30, 20}, -30, 5, 15, 0, 2, -4, -3.995},
        REACH_CASE{"EndMillByAHeadOffTheRim",
                   [] { return std::vector{block(counterbored("c", {30, 30, 20}, {0, 0, -1}, 6, 30, 5)), headBeside(15, 0.05)}; },
                   {30, 30, 20}, -30, 5, 15, 0, 0, 0, 0},
        // Ends of their shapes: a pin standing in the corner of a flat floor is clear of a bull nose's round
        // corner, and in a flat end mill's way; a ball end keeps off the floor's corner.
        REACH_CASE{"BullNoseOverAPinInTheFloorsCorner",
                   [] { return std::vector{block(blindFlat("b", {30, 30, 20}, {0, 0, -1}, 10, 10)),
                                           PartBuilder::bar({{34.6, 30, 10}, {0, 0, 1}, 0.6, 0.4, 0}).build()}; },
                   {30, 30, 20}, -30, 10, 0, 0, 0, 0, 0, false, false, profileOf(19, 10, 0, 20, 2)},
        REACH_CASE{"FlatEndMillOverAPinInTheFloorsCorner",
                   [] { return std::vector{block(blindFlat("b", {30, 30, 20}, {0, 0, -1}, 10, 10)),
                                           PartBuilder::bar({{34.6, 30, 10}, {0, 0, 1}, 0.6, 0.4, 0}).build()}; },
                   {30, 30, 20}, -30, 10, 0, 0, 2, 9.6, 9.6, false, false, profileOf(10, 10)},
        REACH_CASE{"BallEndInAFlatFloor", [] { return std::vector{block(blindFlat("b", {30, 30, 20}, {0, 0, -1}, 10, 10))}; },
                   {30, 30, 20}, -30, 10, 0, 0, 0, 0, 0, false, false, profileOf(11, 10, 0, 20, 5)},
        // One solid: long tools come up from below the flange into its hole past the column's arm (80 to 60
        // under the mouth): the drill (radius 7.15) clears the arm 9 off the axis, the counterbore's end mill
        // (radius 10.3) does not, nor does the drill the arm 6.7 off.
        REACH_CASE{"DrillPastAnArmNineOff", [] { return std::vector{flange(9)}; }, {30, 30, 100}, -90, 11, 7.15, 4.3, 0, 0,
                   0, false, false, {}, {0, 0, 1}},
        REACH_CASE{"EndMillIntoAnArmNineOff", [] { return std::vector{flange(9)}; }, {30, 30, 100}, -90, 5, 10.3, 0, 1,
                   -80, -80, false, false, {}, {0, 0, 1}},
        REACH_CASE{"DrillIntoAnArmSixPointSevenOff", [] { return std::vector{flange(6.7)}; }, {30, 30, 100}, -90, 11, 7.15,
                   4.3, 1, -80, -80, false, false, {}, {0, 0, 1}},
        // Faces that are splines, as parts drawn elsewhere come, are found where they first come in, to the
        // tolerance's quarter: the block's top and bottom, whose splines span the hole, keep out of a column
        // down the hole (a tool a little narrower than it: one of the hole's own width, along its trims at the
        // tolerance all round, is left to the kernel); a ball over the mouth comes in at its top, one beside the column at its side (where the
        // sphere is 4.98 from the axis), and a ball below the column's end at its pole, a vertex, in the
        // drill's point.
        // Faces only the kernel measures (planes written as offsets): the tilted plate across the axis is met
        // where it first comes in, as its planes are; a cube beside the column is clear of it.
        REACH_CASE{"OffsetTiltedPlateAcrossTheAxis",
                   [] {
                       return std::vector{block(through(10)),
                                          offsetPlanesPart(placedPart(PartBuilder::block({20, 20, 2}, {20, 20, 30}).build(),
                                                                      {30, 30, 30}, {1, 0, 0}, M_PI / 6),
                                                           1)};
                   },
                   {30, 30, 20}, -30, 25, 5, 0, 2, 20 - (30 + 2 / std::cos(M_PI / 6) + 4.98 * std::tan(M_PI / 6)),
                   20 - (30 + 2 / std::cos(M_PI / 6) + 4.98 * std::tan(M_PI / 6)) + 0.005, false, true},
        REACH_CASE{"OffsetCubeBesideTheColumn",
                   [] { return std::vector{block(through(10)), offsetCube({34, 34, 24})}; },
                   {30, 30, 20}, -30, 25, 5, 0, 0, 0, 0, false, true},
        REACH_CASE{"SplineFacesAroundANarrowerTool", [] { return std::vector{splinePart(block(through(10)))}; },
                   {30, 30, 20}, -30, 25, 4.8, 3, 0, 0, 0, false, false},
        // A column over the hole's edge: the spline top comes in at once, outside the hole's trim.
        REACH_CASE{"SplineTopAcrossTheHolesEdge", [] { return std::vector{splinePart(block(through(10)))}; },
                   {33, 30, 20}, -30, 25, 5, 3, 1, 0, 0.005, false, false},
        REACH_CASE{"SplineBallOverTheMouth",
                   [] { return std::vector{block(through(10)), splinePart(ballPart({30, 30, 25}, 12))}; },
                   {30, 30, 20}, -30, 25, 5, 0, 2, -11, -10.995, false, false},
        REACH_CASE{"SplineBallAtTheColumnsSide",
                   [] { return std::vector{block(through(10)), splinePart(ballPart({37, 30, 10}, 6))}; },
                   {30, 30, 20}, -30, 25, 5, 0, 2, 20 - 10 - std::sqrt(9 - 2.02 * 2.02), 7.787, false, false},
        REACH_CASE{"BallsPoleInTheDrillsPoint",
                   [] { return std::vector{block(through(10)), ballPart({30, 30, 5.5}, 6)}; },
                   {30, 30, 20}, -30, 10, 5, kTip118, 2, 11.5, 11.505, false, false},
        REACH_CASE{"SplineBallsPoleInTheDrillsPoint",
                   [] { return std::vector{block(through(10)), splinePart(ballPart({30, 30, 5.5}, 6))}; },
                   {30, 30, 20}, -30, 10, 5, kTip118, 2, 11.5, 11.505, false, false}),
    byCaseName);

}  // namespace
