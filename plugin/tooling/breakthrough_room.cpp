// The room under a through hole for the tools that go past its end: drills, taps, reamers and boring bars
// breaking through. Heights are Z values in the hole's view, as the host operation takes them; the host's column
// runs down the hole's axis from its point, t = the point's Z minus a height. Each tool is asked the reach's own
// question (reach_question.h) with other breakthroughs. A tool's breakthrough is where its full diameter ends
// past the hole's end; a drill's point goes on below that.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_set>
#include <vector>

#include "host/api.h"
#include "host/api_reach.h"
#include "plugin/base/globals.h"
#include "plugin/model/ope_list.h"
#include "plugin/model/tool_records.h"
#include "plugin/model/tree.h"
#include "plugin/services/tooling.h"
#include "plugin/tooling/equal_holes.h"
#include "plugin/tooling/generation_terms.h"
#include "plugin/tooling/host_operation.h"
#include "plugin/tooling/reach_question.h"

namespace {

namespace T = generation_terms;

constexpr std::uint32_t kDrill = 3, kTapRight = 4, kTapLeft = 5;
constexpr int kRounds = 4;   // fits of one tool at one hole asked again before the last is taken as it is

// What one tool going past a hole's end finds under it.
struct UNDER {
    bool met = false;           // material under the hole's end within the tool's breakthrough (and point)
    bool fits = true;           // it keeps clear of it with the breakthrough `fitted`
    double fitted = 0;
    double least = 0;           // the least breakthrough that takes its full diameter to the end
    double room = 0;            // how far under the hole's end the material comes in, where the tool's end is
    double point = 0;           // the length of a drill's point
    std::int32_t solid = 0;
};

UNDER under(CReachPart& part, const OPE_LIST& op, const tp_tool& tool, const POINT_LIST& hole) {
    UNDER u;
    const double full = T::tipLength(op);
    const double endAt = -operationDepthBreaking(op, tool, 0, 0);   // the hole's end
    const double tolerance = g_tolerances.tolT;
    // Whether the tool breaking through by `b` meets material at or under the end, and where: first as the reach
    // asks it, to the bit, which keeps the answer for its own question; a fit with its column lengthened by
    // `margin`. What comes in above the end is in the hole itself (a thing standing in it, or the far wall of a
    // cross hole rising above an end that is not square to the axis): the reach tells it.
    struct MET {
        bool met = false;
        double room = 0;
        std::int32_t solid = 0;
    };
    const auto meets = [&](double b, double margin) {
        MET m;
        tool_column c;
        column_hit hit;
        if (!cycleColumn(part, op, tool, hole, b, c)) return m;
        c.bottom += margin;
        m.met = reach_first_material(part.solids(), &c, &hit) == 1 && hit.at >= endAt - tolerance;
        m.room = std::max(0.0, hit.at - endAt);
        m.solid = hit.solid;
        return m;
    };
    // A fit keeps its tip at least twice the tolerance clear of the first material found: its column is asked
    // lengthened by that, by what the reach takes back at a point's tip (material counts there only more than the
    // tolerance above the tip and inside the tool: up to twice it) and by the half of it the halving below may
    // come within. It is asked again, as what is first found in a shorter column may lie higher than what a longer
    // one gave first.
    const double margin = 4.5 * tolerance;
    const MET first = meets(full, 0);
    if (!first.met) return u;
    // Only a tool its breakthrough takes past the end is fitted (a tap to its thread's length stops there), from
    // how far below the end its tip lies breaking through by none (a drill's point).
    tool_column none, whole;
    if (!cycleColumn(part, op, tool, hole, 0, none) || !cycleColumn(part, op, tool, hole, full, whole) ||
        !(whole.bottom > none.bottom))
        return u;
    const double below = none.bottom - endAt;
    const bool drill = op.toolType == kDrill;
    // The host takes a drill with an angle down by its point too, so that its full diameter ends the
    // breakthrough past the end; one without reaches the end with its point only, its full diameter a point's
    // length above.
    u.point = drill ? pointHeight(none.profile) : 0;
    u.least = drill && !(tool.angle > 0 && tool.angle < 180) ? u.point : 0;
    if (!(full > u.least)) return u;
    u.met = true;
    double fitted = full, blocked = full, room = first.room;
    std::int32_t solid = first.solid;
    // Shortened as the material found asks, down to `lowest`; true with `fitted` clear. Material that came in at
    // the column's side leaves the tip more room than it says, so the lowest is asked before none is taken.
    const auto shorten = [&](double lowest) {
        for (int round = 1;; ++round) {
            fitted = std::max(lowest, std::min(blocked, room - below - margin));
            if (round > kRounds) return true;
            const MET m = meets(fitted, margin);
            if (!m.met) return true;
            blocked = fitted, room = m.room, solid = m.solid;
            if (fitted <= lowest) return false;
        }
    };
    bool clear = shorten(u.least);
    u.room = room;
    u.solid = solid;
    // No breakthrough from the least up keeps it clear: a drill is not made through; a tap or reamer, any tool
    // but a drill, goes as far as it can, short of the end.
    if (!clear && !drill) clear = shorten(-std::numeric_limits<double>::infinity());
    // Then lengthened again by halves as far as it stays clear.
    while (clear && blocked - fitted > tolerance / 2) {
        const double middle = (fitted + blocked) / 2;
        (meets(middle, margin).met ? blocked : fitted) = middle;
    }
    u.fits = clear;
    u.fitted = fitted;
    return u;
}

}  // namespace

std::vector<NOT_THROUGH> fitBreakthroughs(std::vector<FULL_TOOLS_SEQ>& sequence, bool onlyOn) {
    std::vector<NOT_THROUGH> notThrough;
    std::unordered_set<const POINT_LIST*> told;
    std::unique_ptr<CReachPart> part;
    for (FULL_TOOLS_SEQ& entry : sequence) {
        for (OPE_LIST* op : entry.opes) {
            const tp_tool* tool = activeTool(entry, op);
            if (!tool || !T::tipCompensated(*op)) continue;
            int holes = 0;
            forEachEqualHole(op->point, [&](POINT_LIST&) { ++holes; });
            // The chain's holes share the tool: it breaks through by the least that any of them has room for.
            double fitted = T::tipLength(*op);
            forEachEqualHole(op->point, [&](POINT_LIST& hole) {
                if ((onlyOn && !hole.selected2) || told.count(&hole)) return;
                if (!part) part = std::make_unique<CReachPart>();
                const UNDER u = under(*part, *op, *tool, hole);
                if (!u.met) return;
                if (u.fits && u.fitted >= u.least) {
                    fitted = std::min(fitted, u.fitted);
                    return;
                }
                told.insert(&hole);
                NOT_THROUGH n{&hole, tool->diameter, u.solid, u.room, u.point};
                if (u.fits) {
                    n.shortBy = u.least - u.fitted;
                    n.tap = op->toolType == kTapRight || op->toolType == kTapLeft;
                    // Equal holes share their operation: the shortfall one of them needs is not made the others'.
                    if (holes == 1) fitted = u.fitted, n.madeShort = true;
                }
                notThrough.push_back(n);
            });
            op->brkthr = fitted;
        }
    }
    return notThrough;
}
