// The room under a through hole for the drills that break through it. Heights are Z values in the hole's view,
// as the host operation takes them; the host's column runs down the hole's axis from its point, t = the point's
// Z minus a height (as in tool_reach.cpp, whose question of a drill this asks again with other breakthroughs).
// A drill's breakthrough is where its full diameter ends past the hole's end; its point goes on below that.
#include <algorithm>
#include <cmath>
#include <map>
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

namespace {

namespace T = generation_terms;

constexpr double kPi = 3.141592653589793;
constexpr double kDrillPointAngle = 118;   // degrees, for a drill whose record gives none
constexpr std::uint32_t kDrill = 3;
constexpr int kRounds = 4;   // fits of one drill at one hole asked again before the last is taken as it is

struct SOLIDS {
    reach_solids* solids = reach_solids_make();
    ~SOLIDS() { reach_solids_free(solids); }
};

// The part's solids and each view's tool plane origin, looked up once for all the drills asked of.
struct PART {
    SOLIDS solids;
    std::map<const VIEW_LIST*, double> planeZ;

    double zoOf(const OPE_LIST& op, VIEW_LIST& view) {
        const auto [it, made] = planeZ.try_emplace(&view, 0.0);
        if (made) it->second = toolPlaneZ(op, view);
        return it->second;
    }
};

// What one drill that breaks through finds under one hole.
struct UNDER {
    bool met = false;           // material under the hole's end within the drill's breakthrough and point
    bool fits = true;           // its point keeps clear of it with the breakthrough `fitted`
    double fitted = 0;
    double room = 0;            // how far under the hole's end the material comes in
    double point = 0;           // the length of the drill's point
    std::int32_t solid = 0;
};

UNDER under(PART& part, const OPE_LIST& op, const tp_tool& tool, const POINT_LIST& hole) {
    UNDER u;
    VIEW_LIST* view = op.view ? op.view : hole.view;
    if (!view) return u;
    const double radius = tool.diameter / 2;
    const bool angled = tool.angle > 0 && tool.angle < 180;
    u.point = radius / std::tan((angled ? tool.angle : kDrillPointAngle) / 2 * kPi / 180);
    // The host takes a drill with an angle down by its point too, so that its full diameter ends the
    // breakthrough past the end; one without reaches the end with its point only, its full diameter a
    // point's length above.
    const double leastBreakthrough = angled ? 0 : u.point;
    const double breakthrough = T::tipLength(op);
    if (!(breakthrough > leastBreakthrough) || !(radius > 0)) return u;
    const double z = hole.ptView[2];
    const double end = z + operationDepth(op, tool, 0);
    tool_column c;
    std::copy(hole.ptUniv, hole.ptUniv + 3, c.axisPt);
    for (int i = 0; i < 3; ++i) c.axisDir[i] = -view->matrix[2][i];
    c.radius = radius;
    c.pointLength = u.point;
    c.tolerance = 2 * g_tolerances.tolT + 0.01 * radius;
    // The drill's whole column, from where it leaves the clearance plane as the reach asks it: one that starts
    // on a face takes it for the floor it cuts to, so a solid right under the end would be found only where
    // its far side comes in.
    const double zo = part.zoOf(op, *view), shift = z - T::referenceZ(op);
    const double endAt = z - end;
    c.top = z - std::max({zo + clearancePlane(op, zo), z + g_globals->settings.retractHeight, T::topZ(op) + shift});
    // Whether the drill breaking through by `b` meets material at or under the end: first as the reach asks
    // it, to the bit, which keeps the answer for its own question; a fit with its column lengthened by
    // `margin`. What comes in above the end is in the hole itself (a thing standing in it, or the far wall of
    // a cross hole rising above an end that is not square to the axis): the reach tells it.
    const auto meets = [&](double b, double margin, column_hit& hit) {
        double tip = end;
        tip -= b + (angled ? u.point : 0);
        c.bottom = z - (tip + u.point) + margin;
        return reach_first_material(part.solids.solids, &c, &hit) == 1 && hit.at >= endAt - c.tolerance;
    };
    // A fit is raised until its tip is clear of the first material found by twice the tolerance, which the
    // reach takes back but once, and asked again, as what is first found in a shorter column may lie higher
    // than what a longer one gave first.
    const double margin = 2 * c.tolerance;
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
    while (clear && u.met && blocked - fitted > c.tolerance / 2) {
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
    std::unique_ptr<PART> part;
    for (FULL_TOOLS_SEQ& entry : sequence) {
        if (!entry.tools) continue;
        for (OPE_LIST* op : entry.opes) {
            if (!op || !op->active || !op->point || op->toolType != kDrill || !T::tipCompensated(*op) ||
                op->toolIndex < 0 || static_cast<std::size_t>(op->toolIndex) >= entry.tools->size())
                continue;
            const tp_tool& tool = (*entry.tools)[static_cast<std::size_t>(op->toolIndex)];
            // The chain's holes share the drill: it breaks through by the least that any of them has room for.
            double fitted = T::tipLength(*op);
            forEachEqualHole(op->point, [&](POINT_LIST& hole) {
                if ((onlyOn && !hole.selected2) || told.count(&hole)) return;
                if (!part) part = std::make_unique<PART>();
                const UNDER u = under(*part, *op, tool, hole);
                if (!u.met) return;
                if (u.fits) {
                    fitted = std::min(fitted, u.fitted);
                    return;
                }
                told.insert(&hole);
                notThrough.push_back({&hole, tool.diameter, u.solid, u.room, u.point});
            });
            op->brkthr = fitted;
        }
    }
    return notThrough;
}
