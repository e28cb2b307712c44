// The shared small utilities: text and number edge cases, host colours, the spot-drill templates chosen by
// the host version, host texts, the wait dialog adaptors and the popup menu.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "host/state.h"
#include "platform/sys/files.h"
#include "plugin/base/globals.h"
#include "plugin/cycle/load_time_objects.h"
#include "plugin/base/utilities.h"
#include "support/plugin_fixture.h"
#include "support/temp_dir.h"

namespace {

// ---- texts ----------------------------------------------------------------------------------------------

TEST(TextUtilities, FindIgnoresCase) {
    // findNoCase gives the offset of the first match ignoring case. "TAP" matches "Tap" at 6,
    // after the five letters of "Drill" and the blank. An empty needle matches at 0, and a null on
    // either side gives -1.
    EXPECT_EQ(findNoCase("Drill Tap", "TAP"), 6);
    EXPECT_EQ(findNoCase("Drill", "ream"), -1);
    EXPECT_EQ(findNoCase("Drill", ""), 0);
    EXPECT_EQ(findNoCase(nullptr, "a"), -1);
    EXPECT_EQ(findNoCase("a", nullptr), -1);
    // The std::string form keeps the same rule, so a needle longer than the text, as "abc" in
    // "ab", gives -1.
    EXPECT_EQ(findNoCaseStr("GD_h7 thread", "gd_H7"), 0);
    EXPECT_EQ(findNoCaseStr("ab", "abc"), -1);
}

TEST(TextUtilities, TextBetweenTakesTheLastPairOfDelimiters) {
    char out[16];
    std::strcpy(out, "junk");
    // textBetween returns how many characters it copied into out. Where it finds no pair it clears
    // out, as the "junk" preset shows: "a)b(c" has its ')' before its '(' and so gives 0 and an
    // empty out.
    EXPECT_EQ(textBetween("a(b)c", '(', ')', out, sizeof out), 1u);
    EXPECT_STREQ(out, "b");
    std::strcpy(out, "junk");
    EXPECT_EQ(textBetween("a)b(c", '(', ')', out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
    // With two pairs the last one is taken: "x(a)(bc)" gives "bc" and 2, not "a".
    EXPECT_EQ(textBetween("x(a)(bc)", '(', ')', out, sizeof out), 2u);
    EXPECT_STREQ(out, "bc");
    std::strcpy(out, "junk");
    // An empty pair and a lone delimiter both return 0, so the count alone cannot tell them apart.
    EXPECT_EQ(textBetween("()", '(', ')', out, sizeof out), 0u);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(textBetween("abc)", '(', ')', out, sizeof out), 0u);
    EXPECT_EQ(textBetween("(abc", '(', ')', out, sizeof out), 0u);
    // Cut to the buffer, never beyond it.
    char small[4];
    // A 4-byte buffer holds 3 characters and the terminator, so "abcdef" is cut to "abc" and the
    // return is the 3 copied, not the 6 between the brackets.
    EXPECT_EQ(textBetween("[abcdef]", '[', ']', small, sizeof small), 3u);
    EXPECT_STREQ(small, "abc");

    // The string form takes the opening and closing delimiter from one two-character string. With
    // "<" or "" it finds nothing and gives an empty result.
    EXPECT_EQ(textBetweenStr("M8x1.25 <6H>", "<>"), "6H");
    EXPECT_EQ(textBetweenStr("M8 <6H>", "<"), "");
    EXPECT_EQ(textBetweenStr("M8 <6H>", ""), "");
}

TEST(TextUtilities, NumericTextAllowsSignsAndDotsOnly) {
    // Whitespace at either end is ignored, tab, carriage return and newline included. An empty or
    // all-blank text counts as numeric, so a caller that needs a value must test for emptiness
    // itself.
    EXPECT_TRUE(isNumericText("-12.5"));
    EXPECT_TRUE(isNumericText(" 3 "));
    EXPECT_TRUE(isNumericText("\t+7\r\n"));
    EXPECT_TRUE(isNumericText(""));
    EXPECT_TRUE(isNumericText("   "));
    EXPECT_FALSE(isNumericText("1e3"));
    EXPECT_FALSE(isNumericText("12 5"));
    EXPECT_FALSE(isNumericText("1,5"));
}

TEST(TextUtilities, TrimAndReplaceBlanks) {
    // Blanks are trimmed at both ends and each inner blank is replaced one by one, so the two
    // blanks between b and c give two underscores. Tabs are trimmed at the ends, but an inner tab
    // stays. A replacement of 0 keeps the inner blanks.
    EXPECT_EQ(trimReplaceBlanksStr("  a b  c \t", '_'), "a_b__c");
    EXPECT_EQ(trimReplaceBlanksStr("  a b  c ", 0), "a b  c");
    EXPECT_EQ(trimReplaceBlanksStr("a\tb", '_'), "a\tb");   // only blanks are replaced
    EXPECT_EQ(trimReplaceBlanksStr(" \t ", '_'), "");
    char buffer[] = "  Spot drill 90 ";
    // The char* form edits the buffer in place and returns its own argument, or null when given
    // null.
    EXPECT_EQ(trimReplaceBlanks(buffer, '-'), buffer);
    EXPECT_STREQ(buffer, "Spot-drill-90");
    EXPECT_EQ(trimReplaceBlanks(nullptr, '-'), nullptr);
}

// ---- numbers --------------------------------------------------------------------------------------------

struct STEP_CASE {
    // Each case holds a value and a step, then the expected results of roundToStep, ceilToStep,
    // floorToStep and roundMeasuredToStep, in that order.
    double value, step, rounded, ceiled, floored, measured;
};

TEST(NumberUtilities, RoundCeilAndFloorToStep) {
    // Worked example: 7.3 by 0.5 lies 0.3 above 7.0 and 0.2 below 7.5, so it rounds to 7.5. 7.25
    // is 14.5 steps, a tie, and goes to the even 14, that is 7.0; 7.75 is 15.5 steps and goes to
    // 16, that is 8.0. A step of 0 returns the value unchanged.
    const STEP_CASE cases[] = {
        {7.3, 0.5, 7.5, 7.5, 7.0, 7.5},      {7.1, 0.5, 7.0, 7.5, 7.0, 7.0},    {7.5, 0.5, 7.5, 7.5, 7.5, 7.5},
        {7.25, 0.5, 7.0, 7.5, 7.0, 7.0},     {7.75, 0.5, 8.0, 8.0, 7.5, 8.0},   {-7.3, 0.5, -7.5, -7.0, -7.5, -7.5},
        {1.1, 0.1, 1.1, 1.1, 1.1, 1.1},      {0.7, 0.1, 0.7, 0.7, 0.7, 0.7},    {12, 5, 10, 15, 10, 10},
        {3.2, 0, 3.2, 3.2, 3.2, 3.2},        {7.9375, 0.025, 7.95, 7.95, 7.925, 7.95},
        {7.925, 0.025, 7.925, 7.925, 7.925, 7.925},
        // A half that the kernel's rounding put a hair either side rounds as the half does, to even.
        {17.4999999999, 1, 17, 18, 17, 18},  {17.5000000001, 1, 18, 18, 17, 18}, {16.5000000001, 1, 17, 17, 16, 16},
        {17.49999, 1, 17, 18, 17, 17},
    };
    for (const STEP_CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " by " + std::to_string(c.step));
        // The rounded and measured columns differ only near a half. roundToStep takes
        // 16.5000000001 to 17 as plain rounding does, while the measured form treats it as 16.5
        // and goes to the even 16. 17.49999 lies too far from the half and gives 17 in both.
        EXPECT_NEAR(roundToStep(c.value, c.step), c.rounded, 1e-12);
        EXPECT_NEAR(ceilToStep(c.value, c.step), c.ceiled, 1e-12);
        // Ceil and floor of 1.1 or 0.7 by 0.1 must give the value itself, so the binary error of
        // dividing by the step must not move them a whole step.
        EXPECT_NEAR(floorToStep(c.value, c.step), c.floored, 1e-12);
        EXPECT_NEAR(roundMeasuredToStep(c.value, c.step), c.measured, 1e-12);
    }
}

// ---- colours --------------------------------------------------------------------------------------------

TEST(ColourUtilities, HostColoursPutRedInTheLowByte) {
    // Only 0 to 15 are in the table. 16 and -1 both give 0, the same as colour 0, so an
    // out-of-range colour cannot be told from colour 0 by its result.
    EXPECT_EQ(colorToRgb(0), 0x000000u);
    EXPECT_EQ(colorToRgb(1), 0x800000u);    // dark blue
    EXPECT_EQ(colorToRgb(4), 0x000080u);    // dark red
    EXPECT_EQ(colorToRgb(6), 0x004280u);    // brown
    EXPECT_EQ(colorToRgb(7), 0xC0C0C0u);
    EXPECT_EQ(colorToRgb(12), 0x0000FFu);
    EXPECT_EQ(colorToRgb(14), 0x00FFFFu);   // yellow
    EXPECT_EQ(colorToRgb(15), 0xFFFFFFu);
    EXPECT_EQ(colorToRgb(16), 0u);
    EXPECT_EQ(colorToRgb(-1), 0u);
}

// ---- spot-drill library ---------------------------------------------------------------------------------

template <class T>
T readLE(const std::string& bytes, std::size_t at) {
    std::uint64_t raw = 0;
    // Bytes are gathered least significant first into a 64-bit word from offset `at`. A double is
    // then reinterpreted bit for bit, and any other type is narrowed by cast. There is no bounds
    // check, so at + sizeof(T) must lie inside bytes.
    for (std::size_t i = 0; i < sizeof(T); ++i) raw |= std::uint64_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    if constexpr (std::is_same_v<T, double>) return std::bit_cast<double>(raw);
    return static_cast<T>(raw);
}

TEST(SpotDrillLibrary, TheHostVersionChoosesTheFormat) {
    const struct {
        int major, mr;
        bool newer;
    } cases[] = {{0, 0, true},   {10, 0, false}, {10, 2, false}, {11, 0, false},
                 {11, 1, true},  {11, 2, true},  {12, 0, true},  {13, 0, true}};
    // Major 10, and 11 at MR0, take the older format; 11 from MR1 and every later major take the
    // newer one. A major of 0 also takes the newer format.
    for (const auto& c : cases)
        EXPECT_EQ(hostTakesNewerToolLibrary(c.major, c.mr), c.newer) << c.major << " MR" << c.mr;
}

TEST(SpotDrillLibrary, TemplatesHaveTheirSizesAndReadableRecords) {
    for (const SPOT_DRILL_FORMAT* f : {&kSpotDrillNewer, &kSpotDrillOlder}) {
        SCOPED_TRACE(f->format);
        // A template opens with a NUL-terminated tag. At 8, 10, 12 and 14 follow little-endian
        // 16-bit fields for the format, the tool count, the header size and the record size.
        // Record i starts at headerSize + i * recordSize.
        const std::string bytes = spotDrillTemplate(*f);
        ASSERT_EQ(bytes.size(), f->fileSize);
        EXPECT_EQ(std::string(bytes.c_str()), "FXTOOLS");
        EXPECT_EQ(readLE<std::uint16_t>(bytes, 8), f->format);
        EXPECT_EQ(readLE<std::uint16_t>(bytes, 10), kSpotDrillCount);
        EXPECT_EQ(readLE<std::uint16_t>(bytes, 12), f->headerSize);
        EXPECT_EQ(readLE<std::uint16_t>(bytes, 14), f->recordSize);
        for (int i = 0; i < kSpotDrillCount; ++i) {
            const std::size_t at = f->headerSize + static_cast<std::size_t>(i) * f->recordSize;
            // Within a record, the tool number i + 1 sits at offset 0, the double 90.0 at 16 and a
            // name beginning "SPOT DRILL" at 40.
            EXPECT_EQ(readLE<std::uint32_t>(bytes, at), static_cast<std::uint32_t>(i + 1));
            EXPECT_EQ(readLE<double>(bytes, at + 16), 90.0);
            EXPECT_EQ(std::string(bytes.c_str() + at + 40).rfind("SPOT DRILL", 0), 0u);
        }
        // The ten metric tools first, from 3 mm; then the inch ones, from 1/8.
        EXPECT_EQ(bytes[f->headerSize + 6], 1);
        EXPECT_EQ(readLE<double>(bytes, f->headerSize + 8), 3.0);
        // Record 10 is the first inch tool: byte 6 reads 0 where the metric records read 1, and
        // its value at 8 is 0.125, that is 1/8.
        EXPECT_EQ(bytes[f->headerSize + 10 * f->recordSize + 6], 0);
        EXPECT_EQ(readLE<double>(bytes, f->headerSize + 10 * f->recordSize + 8), 0.125);
    }
}

using SpotDrillFile = PluginFixture;

TEST_F(SpotDrillFile, WritesTheTemplateOfTheHostFoundAtTheInvocation) {
    load();
    const std::string path = dir.path() + "/SpotDrillSel.Tools";
    g_globals->hostMajor = 11;
    g_globals->hostMR = 1;
    // Major 11 at MR1 picks the newer template, byte for byte, as the version table above
    // requires.
    EXPECT_EQ(writeSpotDrillLibrary(path), 0);
    EXPECT_EQ(plat::readFile(path).value_or(""), spotDrillTemplate(kSpotDrillNewer));
    // A rewrite for an older host replaces the whole file.
    g_globals->hostMR = 0;
    EXPECT_EQ(writeSpotDrillLibrary(path), 0);
    // After the rewrite for MR0 the file has exactly the older template's size, so nothing of the
    // longer newer file is left behind.
    EXPECT_EQ(plat::readFile(path).value_or("").size(), kSpotDrillOlder.fileSize);
    // A path in a directory that does not exist returns 1; no directory is made.
    EXPECT_EQ(writeSpotDrillLibrary(dir.path() + "/missing/SpotDrillSel.Tools"), 1);
}

// ---- graphics state ------------------------------------------------------------------------------------

class GraphicsStateTest : public PluginFixture {
protected:
    static constexpr std::int32_t kFeaturesLevel = 1000254;
    void SetUp() override {
        PluginFixture::SetUp();
        load();
        // Points on levels 5 and 7 give those levels content, so the test can see them hidden by
        // the save and shown again by the restore.
        for (std::int32_t level : {5, 7}) storePoint(level, 1.0 * level);
    }
    static db_ptr storePoint(std::int32_t level, double x) {
        ent e{};
        e.type = kEntPoint;
        e.pt.pt = p_3d{x, 0, 0};
        db_ptr entry = 0;
        char ok = 0;
        (void)store_ent(&e, &entry, 0, 3, level, main_attrib, &ok);
        EXPECT_EQ(ok, 1);
        return entry;
    }
    static void showView(int n) {
        double m[3][3];
        ASSERT_EQ(get_view_matrix(n, m), 1);
        set_gr_view(m);
    }
};

TEST_F(GraphicsStateTest, AConfigurationRunLeavesTheGraphicsAsTheyWere) {
    host::setWorkWindow(10, 20, 50);
    showView(2);
    mask_level = 0;
    main_level = 5;
    constr_view_n = 1;
    job_setup.showStock = 1;

    // Right after the save, levels 5 and 7 read hidden, before the run's own changes begin.
    saveGraphicsState(true);
    EXPECT_EQ(is_level_visible(5), 0);
    EXPECT_EQ(is_level_visible(7), 0);

    // What a run does meanwhile: its own levels, views and window.
    set_level_visible(kFeaturesLevel, 1);
    mask_level = kFeaturesLevel;
    main_level = kFeaturesLevel;
    constr_view_n = 5;
    showView(1);
    job_setup.showStock = 0;
    host::setWorkWindow(0, 0, 3);
    const int pointsBefore = host::entityCounts().points;

    // One restore call must undo every change above: level visibility, mask and main level,
    // construction view, graphics view, stock display and work window.
    restoreGraphicsState(kFeaturesLevel);
    EXPECT_EQ(is_level_visible(5), 1);
    EXPECT_EQ(is_level_visible(7), 1);
    EXPECT_EQ(mask_level, 0);
    EXPECT_EQ(main_level, 5);
    EXPECT_EQ(constr_view_n, 1);
    EXPECT_EQ(get_gr_view_n(), 2);
    EXPECT_EQ(job_setup.showStock, 1);
    double x = 0, y = 0;
    get_wk_center(&x, &y);
    EXPECT_NEAR(x, 10, 1e-9);
    EXPECT_NEAR(y, 20, 1e-9);
    EXPECT_NEAR(get_wk_height(), 50, 1e-9);
    EXPECT_EQ(host::entityCounts().points, pointsBefore);   // the framing points are gone
    // The restore empties the saved level list it worked from.
    EXPECT_TRUE(g_graphicsState.visibleLevels.empty());
}

// ---- host texts ----------------------------------------------------------------------------------------

class HostTextTest : public PluginFixture {
protected:
    void SetUp() override {
        PluginFixture::SetUp();
        load();
        // getHostText reads the numbered line of a named section from Tool.txt in the install
        // directory.
        g_globals->uiTextFile = installDir + "/Tool.txt";
    }
};

TEST_F(HostTextTest, SectionsGiveTheirLines) {
    std::string out = "old";
    EXPECT_EQ(getHostText("msg", out, 81), 0);
    EXPECT_EQ(out, "Pick the reference point");
    EXPECT_EQ(getHostText("deftool", out, 118), 0);
    EXPECT_EQ(out, "Ti Coated");
    EXPECT_EQ(getHostText("View Manager", out, 7), 0);
    EXPECT_EQ(out, "ISO");
    EXPECT_EQ(getHostText("View Manager", out, 9), 0);
    EXPECT_EQ(out, "");
    // In each of the following cases the call returns 0 and clears what out held, and no message
    // box is shown.
    out = "old";
    EXPECT_EQ(getHostText("deftool", out, 1), 0);
    EXPECT_EQ(out, "");
    out = "old";
    EXPECT_EQ(getHostText("Other", out, 1), 0);
    EXPECT_EQ(out, "");
    EXPECT_FALSE(transcript().contains("msgbox"));
}

// ---- wait dialog ---------------------------------------------------------------------------------------

using WaitDialogAdaptors = PluginFixture;

TEST_F(WaitDialogAdaptors, OpenStepAndCloseTheHostsDialog) {
    // A first argument of true gives a dialog without cancel.
    openWaitDialog(true, "Tables", "Copying");
    EXPECT_TRUE(host::waitDialog().open);
    EXPECT_FALSE(host::waitDialog().allowCancel);
    EXPECT_EQ(host::waitDialog().status, "Copying");
    closeWaitDialog();
    EXPECT_FALSE(host::waitDialog().open);

    openWaitDialog(false, "Tables", "Copying");
    EXPECT_TRUE(host::waitDialog().allowCancel);
    // While a cancellable dialog is open, g_waitCancel reads 1. After the user cancels, the next
    // setWaitPercent both shows the percent and sets the flag to 0.
    EXPECT_EQ(g_waitCancel, 1);
    script().cancelWait();
    setWaitPercent(40);
    EXPECT_EQ(host::waitDialog().percent, 40);
    EXPECT_EQ(g_waitCancel, 0);
    closeWaitDialog();
    expectScriptPlayed();
}

// ---- popup menu ----------------------------------------------------------------------------------------

class PopupMenuTest : public PluginFixture {
protected:
    void SetUp() override {
        PluginFixture::SetUp();
        load();
    }
    std::vector<int> ids() {
        std::vector<int> out;
        for (const plat::Menu::Entry& e : g_popupMenu->entries()) out.push_back(e.id);
        return out;
    }
};

TEST_F(PopupMenuTest, MenusAreBuiltByNumber) {
    // The second argument chooses the menu. Each call replaces the previous entries, and menu 3
    // builds none.
    EXPECT_EQ(loadMenuItems(nullptr, 4), 0);
    EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3, 5, 129}));
    EXPECT_EQ(g_popupMenu->find(5)->text, "Analyze/Edit");
    (void)loadMenuItems("", 7);
    EXPECT_EQ(ids(), (std::vector<int>{1, 2, 129}));
    EXPECT_EQ(g_popupMenu->find(2)->text, "See All Y/N");
    (void)loadMenuItems("", 3);
    EXPECT_TRUE(ids().empty());
}

TEST_F(PopupMenuTest, TrackingMapsExitAndNothingChosen) {
    const struct {
        int pick;
        std::int16_t orNone, plain;
    } cases[] = {{3, 3, 3}, {129, 11, 11}, {0, -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pick);
        std::int16_t id = 99;
        (void)loadMenuItems(nullptr, 4);
        script().menu(c.pick);
        EXPECT_EQ(trackMenuOrNone(&id), c.orNone);
        EXPECT_EQ(id, c.orNone);
        // Tracking empties the menu, so it is loaded again before the second tracker is tried.
        EXPECT_TRUE(ids().empty());   // the menu is gone after use
        (void)loadMenuItems(nullptr, 4);
        script().menu(c.pick);
        EXPECT_EQ(trackMenu(nullptr), c.plain);
    }
    expectScriptPlayed();
    EXPECT_TRUE(transcript().contains("129 \"Exit\""));
}

}  // namespace
