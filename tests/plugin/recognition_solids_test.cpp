// The holes recognised in an assembly of builder solids on one axis, (30, 30) down from z 20 (view 1): a
// bore of one solid beside another's along the axis is a hole of its own, which the other's floor does not
// close, and bores that go on from one solid into the next, whatever order the solids are stored in, are
// one hole, the lower solid's face the floor of the upper's wider bore.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/builder/part_builder.h"
#include "support/case_names.h"
#include "support/hand_tree.h"
#include "support/part_recognition_fixture.h"

namespace {

using namespace host::builder;

constexpr double kX = 30, kY = 30;
const host::Vec3 kDown{0, 0, -1};

BuiltPart plate(double bottom, double height, double d) {
    return PartBuilder::block({60, 60, height}, {0, 0, bottom})
        .hole(throughHole("bore", {kX, kY, bottom + height}, kDown, d))
        .build();
}

struct SOLIDS_CASE {
    const char* name;
    std::vector<BuiltPart> (*solids)();     // in the order they are stored
    std::vector<std::string> holes;         // each hole's chain on the axis, floors too, sorted
};
void PrintTo(const SOLIDS_CASE& c, std::ostream* out) { *out << c.name; }

class RecognitionOfSolids : public PartRecognitionFixture, public testing::WithParamInterface<SOLIDS_CASE> {
protected:
    void TearDown() override {
        freeViewsTree(tree);
        PartRecognitionFixture::TearDown();
    }
    VIEW_LIST* tree = nullptr;
};

TEST_P(RecognitionOfSolids, BoresOfDifferentSolidsMakeOneHoleOnlyEndToEnd) {
    for (const BuiltPart& solid : GetParam().solids()) {
        ASSERT_TRUE(solid.ok()) << solid.error;
        ASSERT_NE(host::storeSolidEntity(solid.solid, 3, 1, "part"), 0u);
    }
    ASSERT_NE(solidsToEntities(g_globals->settings.featuresLevelCopy), 0);
    const RUN run = recognize();
    tree = run.tree;
    ASSERT_NE(tree, nullptr);
    std::vector<std::string> holes;
    for (const VIEW_LIST* view = tree; view; view = view->next)
        for (const POINT_LIST* p = view->firstPoint; p; p = p->next)
            if (view->viewNumber == 1 && std::hypot(p->ptUniv[0] - kX, p->ptUniv[1] - kY) < 1e-6)
                holes.push_back(hand_tree::chain(p, true));
    std::sort(holes.begin(), holes.end());
    EXPECT_EQ(holes, GetParam().holes);
}

INSTANTIATE_TEST_SUITE_P(
    Assemblies, RecognitionOfSolids,
    testing::Values(
        // A washer (OD11 ID7 x 1.5) on the floor of a D12 x 6 counterbore over a D6.6 through hole.
        SOLIDS_CASE{"WasherOnCounterboreFloor",
                    [] {
                        return std::vector{
                            PartBuilder::block({60, 60, 20})
                                .hole(counterbored("c", {kX, kY, 20}, kDown, 6.6, 12, 6))
                                .build(),
                            tubePart({kX, kY, 14}, 11, 7, 1.5)};
                    },
                    {"15.5:3.5>14.0:3.5", "20.0:6.0>14.0:6.0_3.3 14.0:3.3>0.0:3.3"}},
        // A bushing (OD16 ID8) filling a D16 through bore.
        SOLIDS_CASE{"BushingInAThroughBore",
                    [] { return std::vector{plate(0, 20, 16), tubePart({kX, kY, 0}, 16, 8, 20)}; },
                    {"20.0:4.0>0.0:4.0", "20.0:8.0>0.0:8.0"}},
        // A plate 5 over a block's D8 through hole with a D8 hole of its own on the axis.
        SOLIDS_CASE{"PlateApartAboveTheHole", [] { return std::vector{plate(0, 20, 8), plate(25, 5, 8)}; },
                    {"20.0:4.0>0.0:4.0", "30.0:4.0>25.0:4.0"}},
        // Plates stacked with one hole through them: the upper stored first, then three, the lowest first,
        // the top one's bore wider.
        SOLIDS_CASE{"TwoPlatesStackedUpperFirst", [] { return std::vector{plate(10, 10, 8), plate(0, 10, 8)}; },
                    {"20.0:4.0>10.0:4.0 10.0:4.0>0.0:4.0"}},
        SOLIDS_CASE{"ThreePlatesStackedLowestFirst",
                    [] { return std::vector{plate(0, 5, 6), plate(5, 5, 6), plate(10, 10, 10)}; },
                    {"20.0:5.0>10.0:5.0_3.0 10.0:3.0>5.0:3.0 5.0:3.0>0.0:3.0"}}),
    byCaseName);

}  // namespace
