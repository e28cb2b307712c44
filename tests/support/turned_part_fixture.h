// The README's main job played on a STEP part as it lies, turned a quarter about Z, and mirrored and turned
// a quarter about X (its solids in their order, with their names and colours, written again by the kernel),
// each on a fresh install with the shipped host folder: placed back, the runs drill the same holes with the
// same tools to the same depths and tell the same holes for the same reasons, but for the side a through hole
// that reads the same from either end is drilled from, which the views' order gives (SIDELESS HOLES below).
#pragma once
#include <filesystem>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "support/execute_session.h"
#include "support/host_folder.h"
#include "support/placed_listing.h"
#include "support/process_check.h"

struct TURNING {
    const char* name;
    PLACING placing;
};
inline const TURNING kTurns[] = {
    {"turned a quarter about Z", {{0, 0, 1}, std::numbers::pi / 2}},
    // Mirrored too: a third placement of every real part would cost the plain build's runs a fifth more.
    {"mirrored and turned a quarter about X", {{1, 0, 0}, std::numbers::pi / 2, {0, 0, 0}, true}},
};

// SIDELESS HOLES. A through hole open at both ends, its ends of one width, with no material along its axis
// beyond either, reads the same from either end: nothing in the part says which end is its mouth, and it is
// drilled from the side the views' order puts first (the user's view priorities, or point P where one is
// set), as every such hole of its direction is. Turned, the views may put that side at its other end (a
// mirror does): its cycles and the place it is told at are then the same turned over about the middle of its
// walls, their R planes the other side's, and so are those of every such hole of its direction.
struct SIDELESS_HOLE {
    host::Vec3 point, dir;      // a point of its axis, and the axis's unit direction either way
    double low = 0, high = 0;   // its walls' ends along dir from `point`
    double radius = 0;          // its widest end's

    bool holds(const host::Vec3& p, const host::Vec3& axis) const {
        using process_check::detail::add;
        using process_check::detail::dot;
        const host::Vec3 off = add(p, point, -1), radial = add(off, dir, -dot(off, dir));
        return std::fabs(std::fabs(dot(axis, dir)) - 1) < 1e-6 &&
               dot(radial, radial) <= (radius + 2e-3) * (radius + 2e-3);
    }
    host::Vec3 turnedOver(const host::Vec3& p) const {
        using process_check::detail::add;
        return add(p, dir, low + high - 2 * process_check::detail::dot(add(p, point, -1), dir));
    }
};

// The sideless holes among those the cycles drill in the part of `solids`: for each axis the cycles drill,
// the walls about it that meet what they cut from their R planes down, joined where one starts at another's
// end.
inline std::vector<SIDELESS_HOLE> sidelessHoles(const std::vector<CYCLE>& cycles,
                                                const std::vector<host::SolidGeom>& solids) {
    using process_check::detail::add;
    using process_check::detail::dot;
    constexpr double kBeyond = 0.05;
    const process_check::detail::MATERIAL part(solids);
    std::vector<SIDELESS_HOLE> sideless;
    std::vector<bool> seen(cycles.size(), false);
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        if (seen[i]) continue;
        const host::Vec3 p = cycles[i].at, d = cycles[i].axis;
        SIDELESS_HOLE h{p, d};
        double from = 0, to = 0;   // what the cycles on the axis cut, along d from p
        for (std::size_t j = i; j < cycles.size(); ++j) {
            const host::Vec3 off = add(cycles[j].at, p, -1), radial = add(off, d, -dot(off, d));
            if (std::fabs(std::fabs(dot(cycles[j].axis, d)) - 1) > 1e-6 || dot(radial, radial) > 4e-6) continue;
            seen[j] = true;
            const double at = dot(off, d), r = dot(add(cycles[j].r, p, -1), d);
            from = std::min({from, at, r}), to = std::max({to, at, r});
        }
        std::vector<std::pair<double, double>> walls = part.wallsAbout(p, d);
        std::sort(walls.begin(), walls.end());
        bool found = false;
        for (std::size_t k = 0; k < walls.size();) {
            double low = walls[k].first, high = walls[k].second;
            for (++k; k < walls.size() && walls[k].first <= high + kBeyond; ++k) high = std::max(high, walls[k].second);
            if (high < from || low > to) continue;
            h.low = found ? std::min(h.low, low) : low, h.high = found ? std::max(h.high, high) : high;
            found = true;
        }
        if (!found) continue;
        const double rLow = part.wallRadiusAt(p, d, h.low), rHigh = part.wallRadiusAt(p, d, h.high);
        h.radius = std::max(rLow, rHigh);
        const host::Vec3 above = add(p, d, h.high + kBeyond), below = add(p, d, h.low - kBeyond);
        const host::Vec3 down{-d[0], -d[1], -d[2]};
        if (std::fabs(rLow - rHigh) <= kBeyond && !part.inside(above) && !part.inside(below) && !part.meets(above, d) &&
            !part.meets(below, down))
            sideless.push_back(h);
    }
    return sideless;
}

// "" when `got` machines and tells what `expected` does, a sideless hole's items either as they are or turned
// over, and the sideless holes of one direction all alike; else the first difference.
inline std::string differences(const MACHINED& expected, const MACHINED& got,
                               const std::vector<SIDELESS_HOLE>& sideless) {
    MACHINED restExpected = expected, restGot = got;
    // The items of a hole taken out of `from`.
    const auto take = [](MACHINED& from, const SIDELESS_HOLE& h) {
        MACHINED taken;
        std::erase_if(from.cycles, [&](const CYCLE& c) {
            return h.holds(c.at, c.axis) && (taken.cycles.push_back(c), true);
        });
        std::erase_if(from.told, [&](const TOLD& t) { return h.holds(t.at, h.dir) && (taken.told.push_back(t), true); });
        return taken;
    };
    std::vector<std::pair<const SIDELESS_HOLE*, bool>> decided;   // a hole, and whether it is turned over
    for (const SIDELESS_HOLE& h : sideless) {
        MACHINED mine = take(restExpected, h), its = take(restGot, h);
        // Turned over, a hole is told at its other end; a wall left out of it is told at the middle of its own
        // axis wherever the hole is entered from.
        MACHINED over = mine;
        for (CYCLE& c : over.cycles) {
            c.at = h.turnedOver(c.at);
            c.axis = {-c.axis[0], -c.axis[1], -c.axis[2]};
            c.r = {};
        }
        for (TOLD& t : over.told) {
            TOLD turned = t;
            turned.at = h.turnedOver(t.at);
            if (std::none_of(its.told.begin(), its.told.end(), [&](const TOLD& i) { return same(t, i); })) t = turned;
        }
        MACHINED unplaned = its;
        for (CYCLE& c : unplaned.cycles) c.r = {};
        const bool asItIs = differences(mine, its, false).empty(), turned = differences(over, unplaned, false).empty();
        // Items that read the same either way (a wall told at the middle of its axis) say nothing of the side.
        if (asItIs != turned) decided.emplace_back(&h, turned);
        if (asItIs || turned) continue;
        restExpected.cycles.insert(restExpected.cycles.end(), mine.cycles.begin(), mine.cycles.end());
        restExpected.told.insert(restExpected.told.end(), mine.told.begin(), mine.told.end());
        restGot.cycles.insert(restGot.cycles.end(), its.cycles.begin(), its.cycles.end());
        restGot.told.insert(restGot.told.end(), its.told.begin(), its.told.end());
    }
    std::string alike;
    for (const auto& [a, turned] : decided)
        for (const auto& [b, otherTurned] : decided)
            if (alike.empty() && turned && !otherTurned &&
                std::fabs(std::fabs(process_check::detail::dot(a->dir, b->dir)) - 1) < 1e-6)
                alike = "the sideless hole along " + describe(a->dir) + " through " + describe(a->point) +
                        " is turned over, and the one through " + describe(b->point) + " of its direction is not";
    const std::string rest = differences(restExpected, restGot, false);
    return alike + (alike.empty() || rest.empty() ? "" : "\n") + rest;
}

// KNOWN DIFFERENCES. Parts that, turned, are not machined or told as where they lie: their rows still hold
// the same result and fail once it agrees (take the line out then). By the part's file name without its
// extension and the turn's name, with what differed when the line was written. "Written again" marks a
// part that, written back by the kernel's STEP writer without a turn, already gives what its turned copy
// gives: the writing, not the turn, makes the difference.
struct KNOWN_DIFFERENCE {
    const char* part;
    const char* turn;
    const char* what;
};
inline const std::vector<KNOWN_DIFFERENCE> kKnownTurnedDifferences = {
    // A bore through whose ends nothing in its own shape tells apart follows the views' order, as a sideless
    // hole does; this one has other solids along its axis beyond its ends, so the check of sideless holes,
    // which holds the part alone to what its shape gives, does not take it as one.
    {"solidworks_console_2463_assembly", "mirrored and turned a quarter about X",
     "1 of 19 told holes: an insert's D6.553 bore along X at (y -1.813, z -10.204), another solid over either of "
     "its ends, told from its other end (its mouth 2.159 further along X) and so with the D8 tool whose approach "
     "meets solid 5, where as it lies its D6.55 drill meets solid 7 just over its mouth"},
    {"stdev_tinymovr_servokit_assembly", "mirrored and turned a quarter about X",
     "4 of 655 told holes: two D3.3 through holes along Y from y -2.5 to 0 and two D1.85 from y 3.5 to 5.07, "
     "other solids along their axes, told from their other end, where their D10 spot drills' approaches meet "
     "solids 68, 57 and 75 rather than solid 9"},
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
        openedSolids_ = process_check::partSolids();
        load();
    }

    // What the main job just played made, placed back by `back`.
    MACHINED machined(const PLACING& back = {}) {
        return {cyclesOf(host::ncListing(), back),
                toldOf(plat::readFile(g_globals->tmpDir + "/26_Dropped.txt").value_or(""), back)};
    }

    // The part at `path` turned each way of kTurns machines and tells what `asItLies` holds, the part as it lies
    // the last opened.
    void expectSameTurned(const std::string& path, const MACHINED& asItLies) {
        const std::string part = std::filesystem::path(path).stem().string();
        const std::vector<SIDELESS_HOLE> sideless = sidelessHoles(asItLies.cycles, openedSolids_);
        for (const TURNING& turn : kTurns) {
            SCOPED_TRACE(turn.name);
            unload();
            const std::string folder = dir.path() + "/" + turn.name;
            TempDir copy;
            openFresh(placedCopy(copy, path, turn.placing, generous()), folder);
            playShippedSession();
            const std::string differs = differences(asItLies, machined(turn.placing), sideless);
            if (knownTurnedDifference(part, turn.name))
                EXPECT_NE(differs, "") << "mended: take it out of kKnownTurnedDifferences";
            else
                EXPECT_EQ(differs, "");
        }
    }

private:
    std::vector<host::SolidGeom> openedSolids_;   // the last part opened, before a run changed it
};
