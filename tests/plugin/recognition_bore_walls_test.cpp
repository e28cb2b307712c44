// Which holes of one place the air makes one (boresOfPlace), on hand-made walls: heights down the view's Z,
// T = 0.025. Each place is tried with its holes in every order and its solids numbered anew, as files
// store and number the bodies of one assembly: the holes made are the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "plugin/recognition/bore_walls.h"
#include "support/case_names.h"
#include "support/recognition_fixture.h"

namespace {

struct WALL {
    double top, bottom, r, rBottom = -1;   // rBottom -1: a cylinder of radius r
};
struct HOLE {
    std::vector<db_ptr> solids;   // 0 a free surface
    std::vector<WALL> walls;
};
struct PLACE_CASE {
    const char* name;
    std::vector<HOLE> holes;
    const char* made;   // the holes made, each as its members' indices: "0 1 | 2"
};
void PrintTo(const PLACE_CASE& c, std::ostream* out) { *out << c.name; }

// The groups of `lead` (each hole's least joined index) written as the cases write them, by `original` index.
std::string groupsOf(const std::vector<std::uint32_t>& lead, const std::vector<std::size_t>& original) {
    std::vector<std::uint32_t> leads;
    for (std::uint32_t h = 0; h < lead.size(); ++h)
        if (lead[h] == h) leads.push_back(h);
    std::vector<std::vector<std::size_t>> groups(leads.size());
    for (std::uint32_t h = 0; h < lead.size(); ++h) {
        const auto at = std::find(leads.begin(), leads.end(), lead[h]);
        if (at == leads.end()) return "a hole led by one that leads no group";
        groups[static_cast<std::size_t>(at - leads.begin())].push_back(original[h]);
    }
    for (auto& g : groups) std::sort(g.begin(), g.end());
    std::sort(groups.begin(), groups.end());
    std::string text;
    for (const auto& g : groups) {
        if (!text.empty()) text += " | ";
        for (std::size_t i = 0; i < g.size(); ++i) text += (i ? " " : "") + std::to_string(g[i]);
    }
    return text;
}

class BoresOfPlace : public RecognitionFixture, public testing::WithParamInterface<PLACE_CASE> {};

TEST_P(BoresOfPlace, MakeTheHolesTheAirMakesInWhateverOrderAndNumbering) {
    const std::vector<HOLE>& holes = GetParam().holes;
    std::vector<std::size_t> order(holes.size());
    std::iota(order.begin(), order.end(), 0);
    int orders = 0;
    do {
        // The solids numbered anew with each order: 10 + their place in it.
        std::vector<std::vector<db_ptr>> solids;
        std::vector<BORE_WALL> walls;
        for (std::uint32_t i = 0; i < order.size(); ++i) {
            const HOLE& hole = holes[order[i]];
            std::vector<db_ptr>& own = solids.emplace_back();
            for (const db_ptr s : hole.solids) own.push_back(s == 0 ? 0 : 100 * (orders % 7 + 1) + s);
            for (const WALL& w : hole.walls) walls.push_back({w.top, w.bottom, w.r, w.rBottom < 0 ? w.r : w.rBottom, i});
        }
        std::reverse(walls.begin(), walls.end());
        EXPECT_EQ(groupsOf(boresOfPlace(walls, solids), order), GetParam().made) << "order " << orders;
        ++orders;
    } while (std::next_permutation(order.begin(), order.end()));
}


INSTANTIATE_TEST_SUITE_P(
    Walls, BoresOfPlace,
    testing::Values(
        // One bore of two or three bodies.
        PLACE_CASE{"FacesThatCoincide", {{{1}, {{20, 0, 5}}}, {{2}, {{20, 0, 5}}}}, "0 1"},
        PLACE_CASE{"HalvesWithinT", {{{1}, {{20, 0, 5}}}, {{2}, {{20, 0, 5 + 0.8 * kT}}}}, "0 1"},
        PLACE_CASE{"BodiesOverlappingAlongTheAxis", {{{1}, {{20, 0, 4}}}, {{2}, {{30, 15, 4}}}}, "0 1"},
        PLACE_CASE{"EndToEndWhateverTheirRadii", {{{1}, {{20, 10, 5}}}, {{2}, {{10 + kT, 0, 3}}}}, "0 1"},
        PLACE_CASE{"SplitInThreeRoundTheAxis",
                   {{{1}, {{20, 0, 5}}}, {{2}, {{20, 0, 5}}}, {{3}, {{20, 0, 5}}}}, "0 1 2"},
        // A body's walls at both ends of the axis, another's bore going on from one of them.
        PLACE_CASE{"BoreGoingOnFromABracketsLowerSide",
                   {{{1}, {{30, 28, 1.2}, {2, 0, 1.2}}}, {{2}, {{5, 2, 1}}}}, "0 1"},
        // Apart.
        PLACE_CASE{"AGapBetween", {{{1}, {{20, 0, 4}}}, {{2}, {{30, 25, 4}}}}, "0 | 1"},
        PLACE_CASE{"RadiiApartByMoreThanT", {{{1}, {{20, 0, 5}}}, {{2}, {{20, 0, 5 + 1.2 * kT}}}}, "0 | 1"},
        PLACE_CASE{"WasherOnACounterboresFloor",
                   {{{1}, {{20, 14, 6}, {14, 0, 3.3}}}, {{2}, {{15.5, 14, 3.5}}}}, "0 | 1"},
        PLACE_CASE{"BushingInABore", {{{1}, {{20, 0, 8}}}, {{2}, {{20, 0, 4}}}}, "0 | 1"},
        PLACE_CASE{"ConeOfAScrewHeadsRecessInACounterbore", {{{1}, {{20, 14, 6}}}, {{2}, {{19, 17, 2, 1}}}}, "0 | 1"},
        // A sleeve pressed into the upper plate's bore: the air goes on from the sleeve's bore into the lower
        // plate's, the upper plate's bore holding the sleeve; and a plate over a sleeve in a wider bore.
        PLACE_CASE{"SleeveOverAPlateBelow", {{{1}, {{20, 10, 8}}}, {{2}, {{20, 10, 4}}}, {{3}, {{10, 0, 4}}}},
                   "0 | 1 2"},
        PLACE_CASE{"PlateOverASleeveInAWiderBore",
                   {{{1}, {{2.5, 0, 1.65}}}, {{2}, {{0, -6, 1.5}}}, {{3}, {{0, -9.9, 2.4}}}}, "0 1 | 2"},
        // Two washers stacked in a counterbore: their bores are one hole, standing apart from the plate's.
        PLACE_CASE{"WashersStacked",
                   {{{1}, {{20, 14, 6}, {14, 0, 3.3}}}, {{2}, {{15.5, 14, 3.5}}}, {{3}, {{17, 15.5, 3.5}}}},
                   "0 | 1 2"},
        // Walls of one solid are one hole however they lie, and a free surface's solid is not known.
        PLACE_CASE{"OneSolidsWallsNested", {{{1}, {{20, 0, 8}}}, {{1}, {{20, 0, 4}}}}, "0 1"},
        PLACE_CASE{"FreeSurface", {{{1}, {{20, 0, 8}}}, {{0}, {{20, 0, 4}}}, {{2}, {{40, 30, 4}}}}, "0 1 2"},
        PLACE_CASE{"NoSolidKnown", {{{1}, {{20, 0, 8}}}, {{}, {{20, 0, 4}}}}, "0 1"}),
    byCaseName);

TEST_F(RecognitionFixture, WallsMeetByTheirHeightsAndTheirRadiiWhereTheyOverlap) {
    struct CASE {
        BORE_WALL a, b;
        WALLS_MEET how;
        bool aNarrower;
    };
    const CASE cases[] = {
        {{20, 10, 5, 5, 0}, {10 + 1.9 * kT, 0, 3, 3, 1}, WALLS_MEET::EndToEnd, false},   // end to end, within 2T
        {{20, 10, 5, 5, 0}, {10 - 2.2 * kT, 0, 3, 3, 1}, WALLS_MEET::Apart, false},
        {{20, 10, 5, 5, 0}, {10 + 2.2 * kT, 0, 3, 3, 1}, WALLS_MEET::Nested, false},   // overlapping
        {{20, 10, 3, 3, 0}, {12, 0, 5, 5, 1}, WALLS_MEET::Nested, true},
        // A cone and a cylinder one radius only where they overlap.
        {{20, 10, 6, 4, 0}, {10.1, 0, 4.01, 4.01, 1}, WALLS_MEET::OneWall, false},
        {{20, 10, 6, 4, 0}, {14, 0, 4.01, 4.01, 1}, WALLS_MEET::Nested, false},
    };
    for (const CASE& c : cases) {
        bool aNarrower = !c.aNarrower;
        EXPECT_EQ(wallsMeet(c.a, c.b, &aNarrower), c.how) << c.b.top;
        if (c.how == WALLS_MEET::Nested) {
            EXPECT_EQ(aNarrower, c.aNarrower) << c.b.top;
        }
    }
}

}  // namespace
