// The README's main job played on a STEP part as it lies, turned a quarter about Z, and mirrored and turned
// a quarter about X (its solids in their order, with their names and colours, written again by the kernel),
// each on a fresh install with the shipped host folder: placed back, the runs drill the same holes with the
// same tools to the same depths and tell the same holes for the same reasons.
#pragma once
#include <filesystem>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "support/execute_session.h"
#include "support/host_folder.h"
#include "support/placed_listing.h"

struct TURNING {
    const char* name;
    PLACING placing;
};
inline const TURNING kTurns[] = {
    {"turned a quarter about Z", {{0, 0, 1}, std::numbers::pi / 2}},
    // Mirrored too: a third placement of every real part would cost the plain build's runs a fifth more.
    {"mirrored and turned a quarter about X", {{1, 0, 0}, std::numbers::pi / 2, {0, 0, 0}, true}},
};

// KNOWN DIFFERENCES. Parts that, turned, are not machined or told as where they lie: their rows still hold
// the same result and fail once it agrees (take the line out then). By the part's file name without its
// extension and the turn's name, with what differed when the line was written. "Written again" marks a
// part that, written back by the kernel's STEP writer without a turn, already gives what its turned copy
// gives: the writing, not the turn, makes the difference. A through hole whose ends nothing in its shape tells
// apart, no hole of its direction being entered one way, is taken from the side the views' order puts first
// (the user's view priorities, or point P where one is set), which a mirror turns over.
struct KNOWN_DIFFERENCE {
    const char* part;
    const char* turn;
    const char* what;
};
inline const std::vector<KNOWN_DIFFERENCE> kKnownTurnedDifferences = {
    {"solidworks_console_2463_assembly", "mirrored and turned a quarter about X",
     "5 of 24 told holes: the board's D1.778 and D2.083 through holes along X, a lead standing in each, told from "
     "their other end (a mouth 0.889 or 1.651 further along X, their length) and so with another solid their D10 "
     "spot drill meets: as for the Y plate, nothing in a through hole's shape says which end is its mouth"},
    {"solidworks_ender3_y_plate", "mirrored and turned a quarter about X",
     "all 16 cycles from its other face: bores through only, none entered one way, so nothing in its shape "
     "says which face is its top and the views' order decides"},
};

inline bool knownTurnedDifference(std::string_view part, std::string_view turn) {
    for (const KNOWN_DIFFERENCE& d : kKnownTurnedDifferences)
        if (part == d.part && turn == d.turn) return true;
    return false;
}

class TurnedPartFixture : public ExecuteSessionFixture {
protected:
    // The reader's own limit (a minute and four seconds a megabyte) is not what these tests hold: under the
    // sanitizers, beside other tests, the largest assemblies take longer to read.
    static host::StepImportOptions generous() {
        host::StepImportOptions options;
        options.timeLimitSeconds = 250;
        return options;
    }

    // The part opened on a fresh install in `folder` with a copy of the shipped host folder, the plug-in
    // loaded.
    void openFresh(const std::string& path, const std::string& folder) {
        installFresh(folder);
        const std::string hostDir = copyShippedHostFolder(folder);
        ASSERT_FALSE(hostDir.empty());
        host::setHostDir(hostDir + "/");
        ASSERT_EQ(host::openStepAsPart(path, generous()), "");
        load();
    }

    // What the main job just played made, placed back by `back`.
    MACHINED machined(const PLACING& back = {}) {
        return {cyclesOf(host::ncListing(), back),
                toldOf(plat::readFile(g_globals->tmpDir + "/26_Dropped.txt").value_or(""), back)};
    }

    // The part at `path` turned each way of kTurns machines and tells what `asItLies` holds.
    void expectSameTurned(const std::string& path, const MACHINED& asItLies) {
        const std::string part = std::filesystem::path(path).stem().string();
        for (const TURNING& turn : kTurns) {
            SCOPED_TRACE(turn.name);
            unload();
            const std::string folder = dir.path() + "/" + turn.name;
            TempDir copy;
            openFresh(placedCopy(copy, path, turn.placing, generous()), folder);
            playShippedSession();
            const std::string differs = differences(asItLies, machined(turn.placing), false);
            if (knownTurnedDifference(part, turn.name))
                EXPECT_NE(differs, "") << "mended: take it out of kKnownTurnedDifferences";
            else
                EXPECT_EQ(differs, "");
        }
    }
};
