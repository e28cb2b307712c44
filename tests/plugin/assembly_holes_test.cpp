// The holes the main job makes of small assemblies of builder solids on one axis, (30, 30) down from z 20:
// a hole is the air the solids leave, whichever solid each wall belongs to. Bores of bodies split along or
// round the axis, overlapping or stored twice are one hole made once; a solid standing in a hole (a washer,
// a bushing, a pin, a ball, a ring) is material in it, told with that solid, and its own bore is a hole of
// its own; plates stacked make one hole, plates apart two. Each assembly as built, turned a quarter about Z
// and about X, and with its solids stored in the other order: placed back, the same cycles and told holes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "host/builder/part_builder.h"
#include "host/state.h"
#include "platform/sys/files.h"
#include "plugin/base/globals.h"
#include "support/assembly_session.h"
#include "support/placed_listing.h"

namespace {

using namespace host::builder;
using host::Vec3;

constexpr double kX = 30, kY = 30;
const Vec3 kDown{0, 0, -1};
const Vec3 kCentre{kX, kY, 10};

struct ASSEMBLY {
    const char* name;
    std::function<std::vector<BuiltPart>()> solids;   // in the order they are stored as built
    // Each cycle of the listing: its tool and how far below its R plane it reaches (so the same from either
    // end of a hole through), sorted.
    std::vector<std::string> cycles;
    // Each hole 26_Dropped.txt tells: its diameter and reason, a solid named by its place in `solids`.
    std::vector<std::string> told;
};
void PrintTo(const ASSEMBLY& a, std::ostream* out) { *out << a.name; }

struct TURN {
    const char* name;
    Vec3 about;
    double degrees;
};
const TURN kTurns[] = {{"AsBuilt", {0, 0, 1}, 0}, {"TurnedAboutZ", {0, 0, 1}, 90}, {"TurnedAboutX", {1, 0, 0}, 90}};

BuiltPart plate(double bottom, double height, double d) {
    return PartBuilder::block({60, 60, height}, {0, 0, bottom})
        .hole(throughHole("bore", {kX, kY, bottom + height}, kDown, d))
        .build();
}
BuiltPart blockWith(HoleSpec hole) { return PartBuilder::block({60, 60, 20}).hole(std::move(hole)).build(); }
HoleSpec counterbore(double d, double cbD, double cbDepth) {
    return counterbored("c", {kX, kY, 20}, kDown, d, cbD, cbDepth);
}
// The block from `origin` to origin + size with the D`d` bore through it at (30, 30).
BuiltPart piece(Vec3 size, Vec3 origin, double d) {
    return PartBuilder::block(size, origin).hole(throughHole("bore", {kX, kY, 20}, kDown, d)).build();
}

class AssemblyHoles : public AssemblySessionFixture,
                      public testing::WithParamInterface<std::tuple<ASSEMBLY, TURN, bool>> {};

std::string cycleText(const CYCLE& c) {
    char text[96];
    std::snprintf(text, sizeof text, "%s %.2f", c.tool.c_str(),
                  std::hypot(c.r[0] - c.at[0], c.r[1] - c.at[1], c.r[2] - c.at[2]));
    return text;
}

TEST_P(AssemblyHoles, AreTheAirTheSolidsLeave) {
    const auto& [assembly, turn, reversed] = GetParam();
    std::vector<BuiltPart> solids = assembly.solids();
    const double angle = turn.degrees * std::numbers::pi / 180;
    for (BuiltPart& s : solids) s = placedPart(s, kCentre, turn.about, angle);
    // The row names its solids by their place as built; stored the other way, solid n is row solid size + 1 - n.
    const int count = static_cast<int>(solids.size());
    if (reversed) std::reverse(solids.begin(), solids.end());
    playOn(solids);

    // Turned about the axis through kCentre: back by the turn about the origin, then by what it moved kCentre.
    PLACING back{turn.about, angle};
    const PLACING forward{turn.about, -angle};
    const Vec3 centreTurned = forward.turnedBack(kCentre.data());
    for (int k = 0; k < 3; ++k) back.shift[k] = kCentre[k] - centreTurned[k];

    std::vector<std::string> cycles;
    for (const CYCLE& c : cyclesOf(host::ncListing(), back)) {
        EXPECT_LT(std::hypot(c.at[0] - kX, c.at[1] - kY), 1e-3) << describe(c);
        cycles.push_back(cycleText(c));
    }
    std::sort(cycles.begin(), cycles.end());
    EXPECT_EQ(cycles, assembly.cycles);

    // A tool meeting a solid is held to the solid, not to the depth: which end of a hole through is its mouth
    // is the views' to choose.
    std::vector<std::string> told;
    static const std::regex meets(R"(solid (\d+)( at depth \S+ below its mouth)?)");
    for (const TOLD& t : toldOf(plat::readFile(g_globals->tmpDir + "/26_Dropped.txt").value_or(""), back)) {
        EXPECT_LT(std::hypot(t.at[0] - kX, t.at[1] - kY), 5e-3) << describe(t);
        std::smatch m;
        std::string reason = t.reason;
        if (std::regex_search(reason, m, meets)) {
            const int n = std::stoi(m[1].str());
            reason = m.prefix().str() + "solid " + std::to_string(reversed ? count + 1 - n : n) + m.suffix().str();
        }
        char diameter[32];
        std::snprintf(diameter, sizeof diameter, "D%g ", t.diameter);
        told.push_back(diameter + reason);
    }
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, assembly.told);
}

INSTANTIATE_TEST_SUITE_P(
    Assemblies, AssemblyHoles,
    testing::Combine(
        testing::Values(
            // A housing and its cap meeting at y 30, one D10 bore through both; in three pieces round it; two
            // halves of bores 0.04 apart, less than twice T.
            ASSEMBLY{"BoreSplitAlongItsAxis",
                     [] { return std::vector{piece({60, 30, 20}, {0, 0, 0}, 10), piece({60, 30, 20}, {0, 30, 0}, 10)}; },
                     {"DRILL 10 30.00", "SPOT DRILL 10X90 5.00"},
                     {}},
            ASSEMBLY{"BlindBoreSplitAlongItsAxis",
                     [] {
                         const auto half = [](Vec3 origin) {
                             return PartBuilder::block({60, 30, 20}, origin)
                                 .hole(blindFlat("blind", {kX, kY, 20}, kDown, 10, 8))
                                 .build();
                         };
                         return std::vector{half({0, 0, 0}), half({0, 30, 0})};
                     },
                     {"DRILL 10 10.00", "FLAT END MILL 10 10.00", "SPOT DRILL 10X90 5.00"},
                     {}},
            ASSEMBLY{"BoreSplitInThreeRoundItsAxis",
                     [] {
                         return std::vector{piece({60, 30, 20}, {0, 0, 0}, 10), piece({30, 30, 20}, {0, 30, 0}, 10),
                                            piece({30, 30, 20}, {30, 30, 0}, 10)};
                     },
                     {"DRILL 10 30.00", "SPOT DRILL 10X90 5.00"},
                     {}},
            ASSEMBLY{"HalvesWithinTheTolerance",
                     [] { return std::vector{piece({60, 30, 20}, {0, 0, 0}, 10), piece({60, 30, 20}, {0, 30, 0}, 10.04)}; },
                     {"** 10.03 X 31.00 DRILL  30.02", "SPOT DRILL 10X90 5.01"},
                     {}},
            // Bodies of one part overlapping by 5 (z 0 to 20 and 15 to 30): one D8 hole 0 to 30. One stored twice.
            ASSEMBLY{"BodiesOverlappingAlongTheBore", [] { return std::vector{plate(0, 20, 8), plate(15, 15, 8)}; },
                     {"DRILL 8 38.40", "SPOT DRILL 10X90 4.40"},
                     {}},
            // A plate's D10 through bore inside a larger body's D10 blind bore, whose floor closes it.
            ASSEMBLY{"BodiesOverlappingTheFloorOfOne",
                     [] {
                         return std::vector{plate(0, 20, 10), PartBuilder::block({60, 60, 25}, {0, 0, -5})
                                                                   .hole(blindFlat("blind", {kX, kY, 20}, kDown, 10, 20))
                                                                   .build()};
                     },
                     {"** 10.00 X 30.00 FLAT ENDMILL  22.00", "DRILL 10 22.00", "SPOT DRILL 10X90 5.00"},
                     {}},
            ASSEMBLY{"BodyStoredTwice", [] { return std::vector{plate(0, 20, 8), plate(0, 20, 8)}; },
                     {"DRILL 8 28.40", "SPOT DRILL 10X90 4.40"},
                     {}},
            // A washer (OD11 ID7 x 1.5) on the floor (z 14) of a D12 x 6 counterbore over a D6.6 through hole:
            // the counterbore's mill meets the washer; the washer's bore is a hole of its own, not made through,
            // the block's floor right under its end.
            ASSEMBLY{"WasherOnCounterboreFloor",
                     [] { return std::vector{blockWith(counterbore(6.6, 12, 6)), tubePart({kX, kY, 14}, 11, 7, 1.5)}; },
                     {},
                     {"D12 its D12 tool would run into solid 2",
                      "D7 not made through: solid 1 lies 0 under its end, where its D7 drill's point needs 2.103"}},
            // A bushing (OD16 ID8) filling a D16 through bore: the bore's drill meets the bushing, whose own bore
            // is drilled.
            ASSEMBLY{"BushingInAThroughBore",
                     [] { return std::vector{plate(0, 20, 16), tubePart({kX, kY, 0}, 16, 8, 20)}; },
                     {"DRILL 8 28.40", "SPOT DRILL 10X90 4.40"},
                     {"D16 its D16 tool would run into solid 2"}},
            // A sleeve (OD16 ID8) pressed into the upper plate's D16, over a plate with a D8 bore: the sleeve's
            // bore goes on into the lower plate's, one D8 hole through both.
            ASSEMBLY{"SleevePressedIntoABoreOverAPlate",
                     [] { return std::vector{plate(10, 10, 16), tubePart({kX, kY, 10}, 16, 8, 10), plate(0, 10, 8)}; },
                     {"DRILL 8 28.40", "SPOT DRILL 10X90 4.40"},
                     {"D16 its D16 tool would run into solid 2"}},
            // A D4 pin on the floor (z 15) of a D30 x 5 counterbore over a D6 through hole; a D12 ball resting in
            // the mouth of a D10 through hole; an O-ring (R8 r1.5) on the floor (z 16) of a D20 x 4 counterbore.
            ASSEMBLY{"PinOnCounterboreFloor",
                     [] {
                         return std::vector{blockWith(counterbore(6, 30, 5)),
                                            PartBuilder::bar({{kX + 10, kY, 15}, {0, 0, 1}, 4, 3, 0}).build()};
                     },
                     {},
                     {"D30 its D30 tool would run into solid 2"}},
            ASSEMBLY{"BallInTheMouth",
                     [] {
                         return std::vector{blockWith(throughHole("t", {kX, kY, 20}, kDown, 10)),
                                            ballPart({kX, kY, 20 + std::sqrt(36.0 - 25.0)}, 12)};
                     },
                     {},
                     {"D10 its D10 tool would run into solid 2"}},
            ASSEMBLY{"RingOnCounterboreFloor",
                     [] { return std::vector{blockWith(counterbore(8, 20, 4)), ringPart({kX, kY, 17.5}, {0, 0, 1}, 8, 1.5)}; },
                     {},
                     {"D20 its D20 tool would run into solid 2"}},
            // Plates stacked with one hole through them; three, the top one's bore wider; one apart, over a gap.
            ASSEMBLY{"TwoPlatesStackedUpperFirst", [] { return std::vector{plate(10, 10, 8), plate(0, 10, 8)}; },
                     {"DRILL 8 28.40", "SPOT DRILL 10X90 4.40"},
                     {}},
            ASSEMBLY{"ThreePlatesStackedLowestFirst",
                     [] { return std::vector{plate(0, 5, 6), plate(5, 5, 6), plate(10, 10, 10)}; },
                     {"DRILL 6 26.80", "FLAT END MILL 10 12.00", "SPOT DRILL 10X90 3.80"},
                     {}},
            ASSEMBLY{"PlateApartAboveTheHole", [] { return std::vector{plate(0, 20, 8), plate(25, 5, 8)}; },
                     {"DRILL 8 13.40", "DRILL 8 28.40", "SPOT DRILL 10X90 4.40", "SPOT DRILL 10X90 4.40"},
                     {}}),
        testing::ValuesIn(kTurns), testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name +
               (std::get<2>(info.param) ? "_OtherOrder" : "");
    });

}  // namespace
