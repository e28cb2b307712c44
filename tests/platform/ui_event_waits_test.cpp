// The user's waits for an event (wait-answers, wait-file): each lasts until its event came, made by a watcher
// that the clock runs meanwhile, and no longer; one whose event is there already ends at once, and one whose
// run fails meanwhile ends refused. The test main runs the virtual clock, whose watchers tick on the waiting
// thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "platform/ui/driver.h"
#include "platform/ui/message_box.h"
#include "support/temp_dir.h"

namespace {

constexpr int kWatcherMs = 200;

class UiEventWaits : public testing::Test {
protected:
    void SetUp() override { plat::driver().reset(); }
    void TearDown() override { plat::driver().reset(); }
    plat::Script& script() { return plat::driver().script(); }
    TempDir dir;
};

TEST_F(UiEventWaits, AWaitLastsUntilItsEventAndNoLonger) {
    const struct {
        const char* name;
        bool answers;      // wait-answers, else wait-file
        int eventAtTick;   // the watcher's tick that makes the event; 0: none, or there before the wait
        int failAtTick;    // the watcher's tick that fails the run; 0: none
    } cases[] = {
        {"a watcher's question answered", true, 3, 0},
        {"no answer follows", true, 0, 0},
        {"a file made by a watcher", false, 2, 0},
        {"a file there already", false, 0, 0},
        {"the run failing while the user waits for answers", true, 0, 2},
        {"the run failing while the user waits for a file", false, 0, 2},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plat::driver().reset();
        const std::string file = dir.path() + "/event-" + std::to_string(++row);
        if (c.answers) {
            script().waitAnswers();
        } else {
            script().waitFile(file);
        }
        if (c.answers && (c.eventAtTick > 0 || c.failAtTick > 0)) script().answer(plat::IDYES).answer(plat::IDNO);
        script().click(1, 2);   // the user's next step, for whoever waits next
        if (!c.answers && c.eventAtTick == 0 && c.failAtTick == 0) {
            ASSERT_TRUE(plat::writeFile(file, ""));
        }

        int ticks = 0;
        std::vector<int> answers;
        plat::Periodic watcher = plat::startPeriodic("watcher", kWatcherMs, [&] {
            ++ticks;
            if (ticks == c.failAtTick) plat::driver().scriptError(nullptr, "the watcher's step failed");
            if (ticks != c.eventAtTick) return true;
            if (!c.answers) return plat::writeFile(file, "");
            for (int k = 0; k < 2; ++k) answers.push_back(plat::messageBox(nullptr, "Hand over?", "", plat::MB_YESNO));
            return true;
        });
        const std::int64_t start = plat::nowMs();
        const auto step = script().take();
        ASSERT_TRUE(step);
        EXPECT_EQ(plat::deliverWindowStep(*step), c.failAtTick > 0 ? plat::Delivery::Refused : plat::Delivery::Delivered);
        watcher.stop();

        const int lasted = std::max(c.eventAtTick, c.failAtTick);
        EXPECT_EQ(ticks, lasted);
        EXPECT_EQ(plat::nowMs() - start, lasted * kWatcherMs);
        EXPECT_EQ(plat::driver().errors().size(), c.failAtTick > 0 ? 1u : 0u);
        const std::vector<int> answered = {plat::IDYES, plat::IDNO};
        EXPECT_EQ(answers, c.eventAtTick > 0 && c.answers ? answered : std::vector<int>());
        const plat::Step* next = script().peek();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->verb, c.failAtTick > 0 && c.answers ? "answer" : "click");
    }
}

TEST_F(UiEventWaits, TheWaitsReadAsStepsOfTheirOwn) {
    const plat::ParsedSession read =
        plat::parseSession("wait-answers\nwait-file \"/shared/a b.txt\"\nwait-file /shared/flag\n");
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.steps.size(), 3u);
    EXPECT_EQ(read.steps[0].verb, "wait-answers");
    EXPECT_EQ(read.steps[1].args, std::vector<std::string>{"/shared/a b.txt"});
    EXPECT_EQ(read.steps[2].args, std::vector<std::string>{"/shared/flag"});
    for (const plat::Step& step : read.steps) EXPECT_TRUE(plat::isWindowStep(step)) << step.describe();
    for (const char* bad : {"wait-answers 5\n", "wait-file\n", "wait-file \"\n"})
        EXPECT_NE(plat::parseSession(bad).error, "") << bad;
}

}  // namespace
