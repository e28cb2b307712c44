// Table format migration: an old thread table and drill-size table brought to the current version with
// every added column and field, each special step on its own, and a write failing at every point of a
// migration leaving a readable table that a later run brings to the same result.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "plugin/model/host_blocks.h"
#include "plugin/model/process_ope.h"
#include "plugin/model/tab_cols_desc.h"
#include "plugin/tables/host_op_defaults.h"
#include "plugin/tables/operation_line.h"
#include "plugin/tables/table_migration.h"
#include "plugin/tables/table_text.h"
#include "support/tables_fixture.h"

namespace {

namespace po = process_ope;

// The list cell every migrated row is expected to end with; the list-text test shows how the
// default list text comes from the installed UI texts.
constexpr const char* kMetricList = "(0,0,6,10,16,25,40)";

// Writes old-format table files, runs the migration on them, and reads the result back from disk
// so each check sees what was written.
class MigrationTest : public TablesFixture {
protected:
    // A table file of the given class and version with the given items and process part.
    std::string oldTable(int tableClass, int version, const std::vector<std::string>& headings,
                         const std::string& processes) {
        // The header line is "[Class] <class> <version> 0 0 0", so the test picks the table class
        // and the version it migrates from.
        std::string text = "[Class] " + std::to_string(tableClass) + " " + std::to_string(version) + " 0 0 0\r\n[Desc]\r\n";
        // Each heading becomes one item: the first has kind 0, the rest kind 6, and column ids
        // count from 1. For example, {"Thread", "D"} gives "[Item 1] 0 1 \"Thread\" ..." and
        // "[Item 2] 6 2 \"D\" ...".
        for (std::size_t i = 0; i < headings.size(); ++i)
            text += formatText("[Item %zu] %i %zu \"%s\" 0 0 0.00\r\n", i + 1, i == 0 ? 0 : 6, i + 1, headings[i].c_str());
        // The parameter and picture parts are the same for every test. The picture line is "2.5000
        // 100" followed by kBmpParamCount zeros.
        text += "[Prm]\r\n0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0.08 0.16\r\n[BmpPrm]\r\n2.5000 100";
        for (int i = 0; i < kBmpParamCount; ++i) text += " 0";
        // The process part is appended as given, so callers pass whole lines with their own line
        // ends, or "" for a table without processes.
        text += "\r\n"
                "[BmpLastVal]\r\n12.0 1.0 45.0 0 118.0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0000001000\r\n[Process]\r\n" +
                processes;
        return text;
    }
    // EXPECT rather than ASSERT lets the helper still return a table when the read or the
    // migration fails. The table is read again from the file so the checks cover the written
    // bytes, not the state in memory.
    CTabColsDesc migrated(const std::string& name) {
        CTabColsDesc t;
        EXPECT_EQ(t.read(tablePath(name)), 0);
        EXPECT_EQ(updateTableVersion(t), 0);
        CTabColsDesc back;
        EXPECT_EQ(back.read(tablePath(name)), 0);
        back.readRows();
        return back;
    }
    // One operation line of the current layout with its fields set by `set`.
    static std::string line(const std::string& process, int index, const std::function<void(PROCESS_OPE&)>& set) {
        // A default operation gets type 3 and cycle 1 before `set` runs, so a case can override
        // either one.
        PROCESS_OPE op;
        opeSet(op, po::operationType, std::uint32_t{3});
        opeSet(op, po::cycle, std::uint32_t{1});
        set(op);
        // The line is written in the current layout; the version-19 test rebuilds an older layout
        // from it.
        return formatOperation(process, index, op);
    }
    PROCESS_OPE firstOperation(const CTabColsDesc& t, const std::string& process = "1") {
        // The process is read into a fixed array of kMaxProcessOps entries. At least one operation
        // must come back, and only the first is returned.
        PROCESS_OPE ops[kMaxProcessOps];
        EXPECT_GE(t.readProcess(process, ops), 1);
        return ops[0];
    }
    static std::vector<std::string> rowOf(const CTabColsDesc& t, int r) {
        std::vector<std::string> row;
        (void)t.getRow(r, row);
        return row;
    }
};

TEST_F(MigrationTest, AVersionTwoThreadTableGainsEveryColumnAndFieldUpToTheCurrentVersion) {
    // A version-2 operation line: fields 1 to 24 only.
    const std::string v2 = "[1 1] 4 1 2 0 0 10.0000 1 0 0 0 0.0000 1 0 1 0 -12.0000 0 0 0 30.0000 {Tap} 3 0 0.0000\r\n";
    // A class-2 thread table at version 2 with five items and a process 1 holding one tap
    // operation.
    ASSERT_TRUE(plat::writeFile(tablePath("TH"), oldTable(2, 2, {"Thread", "D", "P", "Drill", "Length"}, v2)));
    ASSERT_TRUE(plat::writeFile(tablesDir + "/TH.txt", "M10x1.5 10 1.5 8.5 20\r\nM12 12 1.75 10.2 24\r\n"));
    const CTabColsDesc t = migrated("TH");
    // 21 is the current version; the untouched-tables test shows that 21 and 22 are left alone.
    EXPECT_EQ(t.formatVersion, 21);
    // Two items are added. "Safety Tap" goes in before "Length", which moves from column 5 to 6,
    // and a list item is added last as column 7.
    ASSERT_EQ(t.itemCount, 7);
    EXPECT_EQ(t.items[4].text1, "Safety Tap");
    EXPECT_EQ(t.items[4].kind, 6);
    EXPECT_EQ(t.items[4].colId1, 5);
    EXPECT_EQ(t.items[5].text1, "Length");
    EXPECT_EQ(t.items[5].colId1, 6);
    EXPECT_EQ(t.items[6].kind, kItemList);
    EXPECT_EQ(t.items[6].colId1, 7);
    // The new safety cell is 7.5, five times the 1.5 pitch, and the list cell is filled with the
    // default list text.
    EXPECT_EQ(rowOf(t, 0), (std::vector<std::string>{"M10x1.5", "10", "1.5", "8.5", "7.5", "20", kMetricList}));
    EXPECT_EQ(rowOf(t, 1)[4], "8.8");   // 5 x 1.75 on the 0.1 grid (halves to even)
    // After migration the picture scale reads 0 and the last time 0, while the picture time keeps
    // the 100 from the old file.
    EXPECT_DOUBLE_EQ(t.bmpScale, 0);
    EXPECT_EQ(t.lastTime, 0);
    EXPECT_EQ(t.bmpTime, 100);

    // The old line's values reach the fields the new layout gives them: the first field is the
    // type 4, -12 is zInf and {Tap} is the name.
    const PROCESS_OPE op = firstOperation(t);
    EXPECT_EQ(opeText(op, po::opName), "Tap");
    EXPECT_EQ(opeGet(op, po::operationType), 4u);
    EXPECT_DOUBLE_EQ(opeGet(op, po::zInf), -12);
    // Fields that did not exist at version 2 get these values: field 44 becomes 1, and fields 42
    // and 47 become 0.
    EXPECT_EQ(opeGet(op, po::lineInt42), 0);
    EXPECT_EQ(opeGet(op, po::lineInt44), 1);
    EXPECT_EQ(opeGet(op, po::lineInt47), 0);
    // Every field of the current line is written.
    const std::string bytes = bytesOf(tablePath("TH"));
    // Takes the operation line from "[1 1]" up to its line end.
    const std::string opLine = bytes.substr(bytes.find("[1 1]"), bytes.find("\r\n", bytes.find("[1 1]")) - bytes.find("[1 1]"));
    // The version-2 line had 24 fields after the bracket, and the written line must hold all 47 of
    // the current layout.
    EXPECT_EQ(blankTokens(opLine.substr(opLine.find(']') + 1)).size(), 47u) << opLine;
}

// A class-1 drill table at version 2. "Safety Ream" goes in before "Size" and a list item is added
// last, giving 6 items.
TEST_F(MigrationTest, AVersionTwoDrillTableGainsItsSafetyReamAndListColumns) {
    ASSERT_TRUE(plat::writeFile(tablePath("DR"), oldTable(1, 2, {"D", "A", "B", "Size"}, "")));
    ASSERT_TRUE(plat::writeFile(tablesDir + "/DR.txt", "10 0.5 3 10\r\n6.8 0.3 2 6.8\r\n"));
    const CTabColsDesc t = migrated("DR");
    EXPECT_EQ(t.formatVersion, 21);
    ASSERT_EQ(t.itemCount, 6);
    EXPECT_EQ(t.items[3].text1, "Safety Ream");
    EXPECT_EQ(t.items[3].kind, 7);
    EXPECT_EQ(t.items[4].text1, "Size");
    // The expected ream cells equal 0.15 times the first column: 10 gives 1.5, and 6.8 gives 1.02,
    // shown as "1".
    EXPECT_EQ(rowOf(t, 0), (std::vector<std::string>{"10", "0.5", "3", "1.5", "10", kMetricList}));
    EXPECT_EQ(rowOf(t, 1)[3], "1");   // 1.02 on the 0.1 grid
}

TEST_F(MigrationTest, TheListTextComesFromTheUiTextsWhenTheyHaveIt) {
    std::string texts = bytesOf(installDir + "/Tool.txt");
    // Replaces the [CreateDlg] entries from "20." up to "32." with a single entry "20. 0 6 10 16"
    // followed by an empty "21.".
    const std::size_t at = texts.find("\r\n20. ", texts.find("[CreateDlg]"));
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = texts.find("\r\n32. ", at);
    installUiTexts(texts.replace(at, end - at, "\r\n20. 0 6 10 16\r\n21."));
    // The entry's four numbers come out comma-separated in parentheses after a leading 0.
    EXPECT_EQ(defaultListText(), "(0,0,6,10,16)");
    // With this host version entry set to 0, the UI texts are not used and the built-in list is
    // given.
    g_globals->hostVersion[7] = 0;
    EXPECT_EQ(defaultListText(), "(0,0,0.25,0.4,0.6,1,1.5)");
}

// Each case writes a class-0 table at its version. Process 1 holds a plain old line and process 2
// holds the case's line in the current layout. Only process 2 is checked for the step, and process
// 1 must still read with its name.
TEST_F(MigrationTest, EachSpecialStepOnItsOwn) {
    const std::string plain = "[1 1] 3 0 0 0 0 5.0 0 0 0 0 0.0 0 0 0 0 -5.0 0 0 0 30.0 {x} 1 0 0.0\r\n";
    OP_CYCLE_LIST list;   // the first milled entry of the host's cycle list, 12 without one
    list.load("");
    std::uint32_t firstMilled = 12;
    // Scanning from the last entry down leaves the lowest milled index in firstMilled.
    for (int i = list.count - 1; i >= 0; --i)
        if (list.entries[i].milled) firstMilled = static_cast<std::uint32_t>(i);
    // The version-10 case stores cycle 5, so 5 must not already be the answer, or the case would
    // show nothing.
    ASSERT_NE(firstMilled, 5u);
    PROCESS_OPE defaults;   // the host's circle-mill defaults
    // The reference blocks for the version-13 cases; the call gives 1 here.
    ASSERT_EQ(getHostOpDefaults(kCircleMill, 0.0, &defaults, nullptr), 1);
    struct CASE {
        const char* what;
        int version;
        std::function<void(PROCESS_OPE&)> set;   // the operation as the old table holds it
        std::function<void(const PROCESS_OPE&)> expect;
    };
    const CASE cases[] = {
        {"version 10: circle mills get the first milled cycle", 10,
         [](PROCESS_OPE& op) { opeSet(op, po::milledKind, std::int16_t{1}); opeSet(op, po::cycle, std::uint32_t{5}); },
         [&](const PROCESS_OPE& op) { EXPECT_EQ(opeGet(op, po::cycle), firstMilled); }},
        {"version 11: no cycle fix", 11,
         [](PROCESS_OPE& op) { opeSet(op, po::milledKind, std::int16_t{1}); opeSet(op, po::cycle, std::uint32_t{5}); },
         [](const PROCESS_OPE& op) { EXPECT_EQ(opeGet(op, po::cycle), 5u); }},
        {"version 12: ranges cleared", 12,
         [](PROCESS_OPE& op) {
             // At version 12 the tool name and fields 33 and 34 are cleared, while millDiamCol
             // keeps its value.
             setOpeText(op, po::toolName, "T1");
             opeSet(op, po::lineInt33, std::int16_t{5});
             opeSet(op, po::lineValue34, 2.5);
             opeSet(op, po::millDiamCol, std::int16_t{99});
         },
         [](const PROCESS_OPE& op) {
             EXPECT_EQ(opeText(op, po::toolName), "");
             EXPECT_EQ(opeGet(op, po::lineInt33), 0);
             EXPECT_DOUBLE_EQ(opeGet(op, po::lineValue34), 0);
             EXPECT_EQ(opeGet(op, po::millDiamCol), 99);
         }},
        {"version 13: damaged blocks take the host's defaults", 13,
         [](PROCESS_OPE& op) {
             opeSet(op, po::milledKind, std::int16_t{1});
             // The damaged case differs from the sound one in the int16 at hostBlock40+16 (500
             // against 100) and the double at circleMillBlock+64 (0.001 against 0.02).
             op.set<std::int16_t>(po::hostBlock40 + 16, 500);
             op.set<double>(po::hostBlock40 + 8, 7.0);
             op.set<double>(po::circleMillBlock + 64, 0.001);
             op.set<double>(po::circleMillBlock + 48, 9.0);
         },
         [&](const PROCESS_OPE& op) {
             // Both whole blocks must equal the host's defaults, not only the damaged values.
             EXPECT_EQ(0, std::memcmp(op.bytes + po::hostBlock40, defaults.bytes + po::hostBlock40, kBlock40));
             EXPECT_EQ(0, std::memcmp(op.bytes + po::circleMillBlock, defaults.bytes + po::circleMillBlock,
                                      kCircleMillSize));
             // Proves the damaged value was replaced, so the default at that offset is not itself
             // 0.001.
             EXPECT_NE(op.get<double>(po::circleMillBlock + 64), 0.001);
         }},
        {"version 13: sound blocks stay", 13,
         [](PROCESS_OPE& op) {
             opeSet(op, po::milledKind, std::int16_t{1});
             op.set<std::int16_t>(po::hostBlock40 + 16, 100);
             op.set<double>(po::circleMillBlock + 64, 0.02);
             op.set<double>(po::circleMillBlock + 48, 9.0);
         },
         [](const PROCESS_OPE& op) {
             EXPECT_EQ(op.get<std::int16_t>(po::hostBlock40 + 16), 100);
             EXPECT_DOUBLE_EQ(opeGet(op, po::cylDiam), 9.0);   // step 15 took it from the block
         }},
        {"version 17: a circle mill's diameter tie from the top Z", 17,
         [](PROCESS_OPE& op) {
             // Sets a top-Z tie (assoc 1, column 3, plane 1, cylinder 2) and a block diameter of
             // 9. The tie is copied to the diameter fields, and the diameter is left at 0 rather
             // than taken from the block.
             opeSet(op, po::milledKind, std::int16_t{1});
             opeSet(op, po::zSupAssoc, std::int16_t{1});
             opeSet(op, po::zSupCol, std::int16_t{3});
             opeSet(op, po::zSupZPl, std::int16_t{1});
             opeSet(op, po::zSupCyl, std::int16_t{2});
             op.set<double>(po::circleMillBlock + 48, 9.0);
         },
         [](const PROCESS_OPE& op) {
             EXPECT_EQ(opeGet(op, po::cylDiamAssoc), 1);
             EXPECT_EQ(opeGet(op, po::cylDiamCol), 3);
             EXPECT_EQ(opeGet(op, po::cylDiamCyl), 2);
             EXPECT_DOUBLE_EQ(opeGet(op, po::cylDiam), 0);
         }},
        {"version 17: an untied circle mill takes its block's diameter", 17,
         [](PROCESS_OPE& op) {
             opeSet(op, po::milledKind, std::int16_t{1});
             op.set<double>(po::circleMillBlock + 48, 9.0);
         },
         [](const PROCESS_OPE& op) { EXPECT_DOUBLE_EQ(opeGet(op, po::cylDiam), 9.0); }},
        {"version 17: a contour always takes the top-Z tie", 17,
         [](PROCESS_OPE& op) {
             // A contour (milled kind 2) takes the top-Z tie even when zSupAssoc is 0. Its own
             // diameter tie and the value 5 are dropped, and its column becomes 4.
             opeSet(op, po::milledKind, std::int16_t{2});
             opeSet(op, po::zSupCol, std::int16_t{4});
             opeSet(op, po::cylDiamAssoc, std::int16_t{1});
             opeSet(op, po::cylDiam, 5.0);
         },
         [](const PROCESS_OPE& op) {
             EXPECT_EQ(opeGet(op, po::cylDiamAssoc), 0);
             EXPECT_EQ(opeGet(op, po::cylDiamCol), 4);
             EXPECT_DOUBLE_EQ(opeGet(op, po::cylDiam), 0);
         }},
        {"version 18: field 47 cleared", 18, [](PROCESS_OPE& op) { opeSet(op, po::lineInt47, std::int16_t{7}); },
         [](const PROCESS_OPE& op) { EXPECT_EQ(opeGet(op, po::lineInt47), 0); }},
        {"version 20: placeholders and wild ties", 20,
         [](PROCESS_OPE& op) {
             // Field 45 is set to 1, field 46 to the text "0" and the tool name to "-9.0000". All
             // three must come back empty or 0.
             opeSet(op, po::lineInt45, std::int16_t{1});
             setOpeText(op, po::lineText46, "0");
             setOpeText(op, po::toolName, "-9.0000");
             // Ties out of range (300 and -300). Afterwards the column equals millDiamCol (6), the
             // cylinder equals zInfCyl (2), the plane is 1 and assoc is 0.
             opeSet(op, po::cylDiamAssoc, std::int16_t{300});
             opeSet(op, po::cylDiamCol, std::int16_t{-300});
             opeSet(op, po::cylDiamZPl, std::int16_t{300});
             opeSet(op, po::cylDiamCyl, std::int16_t{300});
             opeSet(op, po::millDiamCol, std::int16_t{6});
             opeSet(op, po::zInfCyl, std::int16_t{2});
         },
         [](const PROCESS_OPE& op) {
             EXPECT_EQ(opeGet(op, po::lineInt45), 0);
             EXPECT_EQ(opeText(op, po::lineText46), "");
             EXPECT_EQ(opeText(op, po::toolName), "");
             EXPECT_EQ(opeGet(op, po::cylDiamAssoc), 0);
             EXPECT_EQ(opeGet(op, po::cylDiamCol), 6);
             EXPECT_EQ(opeGet(op, po::cylDiamZPl), 1);
             EXPECT_EQ(opeGet(op, po::cylDiamCyl), 2);
         }},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // Only process 2's line varies between cases; process 1 always holds the plain old line.
        ASSERT_TRUE(plat::writeFile(tablePath("S"), oldTable(0, c.version, {"Name", "D"}, plain + line("2", 1, c.set))));
        const CTabColsDesc t = migrated("S");
        EXPECT_EQ(t.formatVersion, 21);
        c.expect(firstOperation(t, "2"));
        EXPECT_EQ(opeText(firstOperation(t, "1"), po::opName), "x");
    }
}

TEST_F(MigrationTest, AVersionNineteenTableMovesField26ToField47) {
    // Builds the version-19 line from a current line with hostValue 0.
    std::string v19 = line("1", 1, [](PROCESS_OPE& op) { opeSet(op, po::hostValue, 0.0); });
    // Field 26 holds lineInt47 (here 5); the fields after it are one place later.
    std::vector<std::string_view> tokens = blankTokens(std::string_view(v19).substr(6));
    std::string fields;
    // Puts " 5" in before the 26th token and drops the last token, so the line keeps the current
    // count of fields while each field after 25 sits one place later.
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (i == 25) fields += " 5";
        fields += " " + std::string(tokens[i]);
    }
    ASSERT_TRUE(plat::writeFile(tablePath("N"), oldTable(0, 19, {"Name"}, "[1 1]" + fields + "\r\n")));
    const CTabColsDesc t = migrated("N");
    EXPECT_EQ(t.formatVersion, 21);
    const PROCESS_OPE op = firstOperation(t);
    EXPECT_EQ(opeGet(op, po::lineInt47), 5);       // step 20 does not clear it
    EXPECT_DOUBLE_EQ(opeGet(op, po::hostValue), 0);
    EXPECT_EQ(opeGet(op, po::lineInt44), 0);        // and no earlier step ran
}

// What the migration could not finish is found before anything is written: a process that does not read
// whole, a pitch whose five-pitch safety depth is not a finite number, a row the writer would refuse once a
// cell the migration fills follows its empty one.
TEST_F(MigrationTest, ATableTheMigrationCouldNotFinishIsNotMigratedAtAll) {
    // The same valid version-2 tap line used by the cases that fail on their rows.
    const std::string v2 = "[1 1] 4 1 2 0 0 10.0000 1 0 0 0 0.0000 1 0 1 0 -12.0000 0 0 0 30.0000 {Tap} 3 0 0.0000\r\n";
    // Each case pairs a table and a rows file with the text the user must be shown. In the
    // damaged-process case the line holds "nan" where the version-2 line holds 10.0000.
    const struct {
        const char* what;
        std::string table, rows, told;
    } cases[] = {
        {"a damaged process",
         oldTable(2, 5, {"Thread", "D", "P", "Drill", "Safety", "Length"},
                  "[1 1] 4 1 2 0 0 nan 1 0 0 0 0.0000 1 0 1 0 -12.0000 0 0 0 30.0000 {Tap} 3 0 0.0000\r\n"),
         "M10x1.5 10 1.5 8.5 7.5 20\r\n", "An operation of its process 1 is cut short or holds a value that is not a number"},
        {"an absurd pitch", oldTable(2, 2, {"Thread", "D", "P", "Drill", "Length"}, v2),
         "M10x1.5 10 1.5 8.5 20\r\nM12 12 1e308 10.2 24\r\n", "Row 2 holds a value that is not a finite number"},
        // The list column added after every other would follow the short row's empty cell.
        {"a row short of a cell", oldTable(1, 2, {"Diameter", "Allowance", "Pilot", "Length"}, ""),
         "1 0.04 0.5 12 \r\n21 0.84 10.5 \r\n", "Row 2 holds what a rows file cannot hold"},
        {"a row short of its safety cell", oldTable(2, 4, {"Thread", "D", "P", "Drill", "Safety", "Length"}, v2),
         "M10x1.5 10 1.5 8.5 7.5 20\r\nM12 12 1.75\r\n", "Row 2 holds what a rows file cannot hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(plat::writeFile(tablePath("D"), c.table));
        ASSERT_TRUE(plat::writeFile(tablesDir + "/D.txt", c.rows));
        CTabColsDesc t;
        // Reading must succeed, so the refusal comes from the migration itself.
        ASSERT_EQ(t.read(tablePath("D")), 0);
        const int version = t.formatVersion;
        expectMessage();
        // The migration gives 1. Both files then stay byte for byte as they were, and the version
        // in memory is unchanged.
        EXPECT_EQ(updateTableVersion(t), 1);
        EXPECT_TRUE(transcript().contains(c.told));
        EXPECT_EQ(bytesOf(tablePath("D")), c.table);
        EXPECT_EQ(bytesOf(tablesDir + "/D.txt"), c.rows);
        EXPECT_EQ(t.formatVersion, version);
        expectScriptPlayed();
        // The transcript is cleared so the next case's contains() sees only its own message.
        plat::driver().transcript().clear();
    }
}

TEST_F(MigrationTest, CurrentAndNewerTablesAreNotTouched) {
    for (int version : {21, 22}) {
        ASSERT_TRUE(plat::writeFile(tablePath("C"), oldTable(0, version, {"Name"}, "[1 0]\r\n")));
        // A known write time shows any rewrite, even one that writes the same bytes.
        ASSERT_TRUE(plat::setLastWriteTime(tablePath("C"), 1000));
        const std::string before = bytesOf(tablePath("C"));
        CTabColsDesc t;
        ASSERT_EQ(t.read(tablePath("C")), 0);
        EXPECT_EQ(updateTableVersion(t), 0);
        EXPECT_EQ(bytesOf(tablePath("C")), before);
        EXPECT_EQ(plat::lastWriteTime(tablePath("C")), 1000);
        // No temporary copy of the table is left in the temp folder.
        EXPECT_FALSE(plat::fileExists(tmpDir + "/C.Ta~"));
    }
}

TEST_F(MigrationTest, AWriteFailingAnywhereLeavesAReadableTableThatALaterRunFinishes) {
    const std::string processes =
        "[1 1] 4 1 2 0 0 10.0000 1 0 0 0 0.0000 1 0 1 0 -12.0000 0 0 0 30.0000 {Tap} 3 0 0.0000\r\n"
        "[2 0]\r\n";
    const std::string table = oldTable(2, 2, {"Thread", "D", "P", "Drill", "Length"}, processes);
    const std::string rows = "M10x1.5 10 1.5 8.5 20\r\n";
    ASSERT_TRUE(plat::writeFile(tablePath("F"), table));
    ASSERT_TRUE(plat::writeFile(tablesDir + "/F.txt", rows));
    // A run without failures gives the bytes that every interrupted run must later reach.
    migrated("F");
    const std::string finalTable = bytesOf(tablePath("F")), finalRows = bytesOf(tablesDir + "/F.txt");

    // Every fifth write of the migration fails in turn, up to one past its last write.
    bool failedLate = false;
    // Steps the failing write by five, capped at 400. The loop stops once a run succeeds, which
    // means the failure point has passed the migration's last write.
    for (int writes = 0; writes < 400 && !failedLate; writes += 5) {
        SCOPED_TRACE("failing write " + std::to_string(writes + 1));
        // Restores the old files, so each pass migrates from version 2.
        ASSERT_TRUE(plat::writeFile(tablePath("F"), table));
        ASSERT_TRUE(plat::writeFile(tablesDir + "/F.txt", rows));
        // The script is cleared and one message is expected for the failed run.
        script().clear();
        expectMessage();
        plat::failWriteAfter(writes, 3);
        CTabColsDesc t;
        ASSERT_EQ(t.read(tablePath("F")), 0);
        const int result = updateTableVersion(t);
        // Turns off the failing write before the checks and the second run.
        plat::failNextWriteAfter(-1);
        failedLate = result == 0;   // every write of the migration has been failed once
        CTabColsDesc back;
        ASSERT_EQ(back.read(tablePath("F")), 0);
        back.readRows();
        // In any state the failure leaves, every row's last cell is filled, so no row is short of
        // the added list column.
        for (int r = 0; r < back.rowCount; ++r) EXPECT_FALSE(back.cell(r, back.columnCount - 1).empty());
        if (result != 0) {
            // A failed run leaves the version below 21, so a later run migrates the table again.
            EXPECT_LT(back.formatVersion, 21);
        }
        // The second run, with no failures, must give exactly the reference bytes for both files.
        ASSERT_EQ(updateTableVersion(back), 0);
        EXPECT_EQ(bytesOf(tablePath("F")), finalTable);
        EXPECT_EQ(bytesOf(tablesDir + "/F.txt"), finalRows);
    }
    // Confirms the loop went past the last write rather than stopping at the 400 cap.
    EXPECT_TRUE(failedLate);
}

}  // namespace
