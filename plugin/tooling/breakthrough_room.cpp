// The room under a through hole for the drills that break through it. Heights are Z values in the hole's view,
// as the host operation takes them; the host's column runs down the hole's axis from its point, t = the point's
// Z minus a height (as in tool_reach.cpp, whose question of a drill this asks again with other breakthroughs).
// A drill's breakthrough is where its full diameter ends past the hole's end; its point goes on below that.
#include <algorithm>
#include <cmath>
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

constexpr std::uint32_t kDrill = 3;
constexpr int kRounds = 4;   // fits of one drill at one hole asked again before the last is taken as it is

// What one drill that breaks through finds under one hole.
struct UNDER {
    bool met = false;           // material under the hole's end within the drill's breakthrough and point
    bool fits = true;           // its point keeps clear of it with the breakthrough `fitted`
    double fitted = 0;
    double room = 0;            // how far under the hole's end the material comes in
    double point = 0;           // the length of the drill's point
    std::int32_t solid = 0;
};

UNDER under(CReachPart& part, const OPE_LIST& op, const tp_tool& tool, const POINT_LIST& hole) {
    UNDER u;
    VIEW_LIST* view = op.view ? op.view : hole.view;
    tool_profile profile;
    if (!view || tool_profile_of(&tool, &profile) != 1) return u;
    const bool angled = tool.angle > 0 && tool.angle < 180;
    // The point as the profile gives it (118 degrees where the record gives no angle).
    u.point = pointHeight(profile);
    // The host takes a drill with an angle down by its point too, so that its full diameter ends the
    // breakthrough past the end; one without reaches the end with its point only, its full diameter a
    // point's length above.
    const double leastBreakthrough = angled ? 0 : u.point;
    const double breakthrough = T::tipLength(op);
    if (!(breakthrough > leastBreakthrough)) return u;
    const double z = hole.ptView[2];
    const double end = z + operationDepth(op, tool, 0);
    // The drill's whole column, from where it leaves the clearance plane as the reach asks it: one that starts
    // on a face takes it for the floor it cuts to, so a solid right under the end would be found only where
    // its far side comes in.
    const double endAt = z - end, from = part.toolFrom(op, *view, hole);
    const double tolerance = g_tolerances.tolT;
    // Whether the drill breaking through by `b` meets material at or under the end: first as the reach asks
    // it, to the bit, which keeps the answer for its own question; a fit with its column lengthened by
    // `margin`. What comes in above the end is in the hole itself (a thing standing in it, or the far wall of
    // a cross hole rising above an end that is not square to the axis): the reach tells it.
    const auto meets = [&](double b, double margin, column_hit& hit) {
        const double tip = end - b - (angled ? u.point : 0) - margin;
        const tool_column c = holeToolColumn(hole, *view, from, tip, profile);
        return reach_first_material(part.solids(), &c, &hit) == 1 && hit.at >= endAt - tolerance;
    };
    // A fit keeps its tip at least twice the tolerance clear of the first material found: its column is asked
    // lengthened by that, by what the reach takes back at a point's tip (material counts there only more than
    // the tolerance above the tip and inside the tool: up to twice it) and by the half of it the halving below
    // may come within. It is asked again, as what is first found in a shorter column may lie higher than what
    // a longer one gave first.
    const double margin = 4.5 * tolerance;
    double fitted = breakthrough, blocked = breakthrough;
    bool clear = false;
    for (int round = 0; round <= kRounds; ++round) {
        column_hit hit;
        if (!meets(fitted, round == 0 ? 0 : margin, hit)) {
            clear = true;
            break;
        }
        const double room = std::max(0.0, hit.at - endAt);
        if (!u.met || room < u.room) u.room = room, u.solid = hit.solid;
        u.met = true;
        blocked = fitted;
        fitted = leastBreakthrough + room - u.point - margin;
        if (fitted < leastBreakthrough || round == kRounds) {
            u.fits = fitted >= leastBreakthrough;
            break;
        }
    }
    // Material that came in at the column's side leaves the tip room below it: the deepest clear breakthrough
    // between the two, to half the tolerance.
    while (clear && u.met && blocked - fitted > tolerance / 2) {
        const double middle = (fitted + blocked) / 2;
        column_hit hit;
        (meets(middle, margin, hit) ? blocked : fitted) = middle;
    }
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
            if (!tool || op->toolType != kDrill || !T::tipCompensated(*op)) continue;
            // The chain's holes share the drill: it breaks through by the least that any of them has room for.
            double fitted = T::tipLength(*op);
            forEachEqualHole(op->point, [&](POINT_LIST& hole) {
                if ((onlyOn && !hole.selected2) || told.count(&hole)) return;
                if (!part) part = std::make_unique<CReachPart>();
                const UNDER u = under(*part, *op, *tool, hole);
                if (!u.met) return;
                if (u.fits) {
                    fitted = std::min(fitted, u.fitted);
                    return;
                }
                told.insert(&hole);
                notThrough.push_back({&hole, tool->diameter, u.solid, u.room, u.point});
            });
            op->brkthr = fitted;
        }
    }
    return notThrough;
}
