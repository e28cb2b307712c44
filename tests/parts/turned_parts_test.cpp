// The same part gives the same result however it lies: every example and repro part, turned a quarter about
// Z, and mirrored and turned a quarter about X, drills the same holes (placed back) with the same tools to
// the same depths and tells the same holes for the same reasons as where it lies. The real parts are held
// so beside their own run as they lie (real_parts_test.cpp), which this reuses rather than plays again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/turned_part_fixture.h"

namespace {

struct LYING_PART {
    std::string name, path;
};
void PrintTo(const LYING_PART& part, std::ostream* out) { *out << part.name; }

std::vector<LYING_PART> exampleAndReproParts() {
    std::vector<LYING_PART> parts;
    for (const char* folder : {"/data/examples", "/tests/data/repros"}) {
        std::error_code unreadable;   // a folder that cannot be listed instantiates nothing of it
        for (const auto& file : std::filesystem::directory_iterator(std::string(FX_SOURCE_DIR) + folder, unreadable))
            if (file.path().extension() == ".step" || file.path().extension() == ".stp")
                parts.push_back({file.path().stem().string(), file.path().string()});
    }
    std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return parts;
}

class TurnedParts : public TurnedPartFixture, public testing::WithParamInterface<LYING_PART> {};

TEST_P(TurnedParts, MachineAndTellWhatTheyDoWhereTheyLie) {
    openFresh(GetParam().path, dir.path() + "/as it lies");
    playShippedSession();
    const MACHINED asItLies = machined();
    ASSERT_FALSE(asItLies.cycles.empty() && asItLies.told.empty()) << "nothing to hold the turned part to";
    expectSameTurned(GetParam().path, asItLies);
}

INSTANTIATE_TEST_SUITE_P(Parts, TurnedParts, testing::ValuesIn(exampleAndReproParts()),
                         [](const testing::TestParamInfo<LYING_PART>& info) { return info.param.name; });

}  // namespace
