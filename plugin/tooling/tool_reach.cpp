// Each tool's reach held against the part's solids before its operations are made. Heights are Z values in
// the hole's view, as the host operation takes them (host_operation.cpp); the host's column runs down the
// hole's axis from its point, t = the point's Z minus a height. The part is the finished part: the room a
// tool sweeps, as the shape its record gives (tool_profile_of), must be air but for what its process takes
// (the cone of a spot or centre drill below the mouth, a thread's depth, a drill's point under a flat floor).
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "host/api.h"
#include "host/api_reach.h"
#include "plugin/base/globals.h"
#include "plugin/model/host_blocks.h"
#include "plugin/model/ope_list.h"
#include "plugin/model/process_ope.h"
#include "plugin/model/tool_records.h"
#include "plugin/model/tree.h"
#include "plugin/services/tooling.h"
#include "plugin/tooling/equal_holes.h"
#include "plugin/tooling/generation_terms.h"
#include "plugin/tooling/host_operation.h"
#include "plugin/tooling/reach_question.h"

namespace {

namespace T = generation_terms;

// A thread's minor diameter below its major one, in pitches: the basic profile of a 60 degree thread (the
// metric and unified threads the tables hold). Without a pitch, a share of the major diameter that no thread
// of the tables goes below.
constexpr double kMinorPitches = 1.0825317547305483;
constexpr double kMinorShare = 0.8;

bool isTap(std::uint32_t toolType) { return toolType == 4 || toolType == 5; }
bool isSpot(std::uint32_t toolType) { return toolType == 1 || toolType == 2; }

// The minor diameter of the operation's thread whose major one is `major`.
double minorDiameter(const OPE_LIST& op, double major) {
    const double minor = major - kMinorPitches * op.pitch;
    return op.pitch > 0 && minor > 0 ? minor : kMinorShare * major;
}

// The profile moved out from the axis by `by`: what a tool circling a hole's axis at that distance sweeps
// about it, its middle held as well (the tool comes down the axis first).
tool_profile movedOut(tool_profile p, double by) {
    p.tipRadius += by;
    for (int i = 0; i < p.count; ++i) p.pieces[i].radius += by;
    return p;
}

// The profile no wider than `most`: a thread's crests are cut into the material beyond the bore. A corner
// crossing it is taken by its chord, a hair inside its arc.
tool_profile narrowed(const tool_profile& p, double most) {
    tool_profile out;
    out.tipRadius = std::min(p.tipRadius, most);
    double h = 0, r = p.tipRadius;
    for (int i = 0; i < p.count && out.count < kToolProfilePieces; ++i) {
        const tool_profile_piece& piece = p.pieces[i];
        if (piece.radius <= most || r >= most) {
            out.pieces[out.count++] = {piece.height, std::min(piece.radius, most),
                                       static_cast<std::uint8_t>(piece.radius <= most ? piece.corner : 0)};
        } else {
            const double at = h + (piece.height - h) * (most - r) / (piece.radius - r);
            out.pieces[out.count++] = {at, most, 0};
            if (out.count < kToolProfilePieces) out.pieces[out.count++] = {piece.height, most, 0};
        }
        h = piece.height;
        r = piece.radius;
    }
    return out;
}

// The profile's radius at height s above its tip.
double radiusAt(const tool_profile& p, double s) {
    double h = 0, r = p.tipRadius;
    for (int i = 0; i < p.count; ++i) {
        const tool_profile_piece& piece = p.pieces[i];
        if (s <= piece.height && piece.height > h) {
            const double a = piece.height - h, w = piece.height - s;
            if (piece.corner == kToolProfileCorner) return r + std::sqrt(std::max(0.0, a * a - w * w));
            if (piece.corner == kToolProfileHollow) {
                const double dr = piece.radius - r, R = (a * a + dr * dr) / (2 * a);
                return piece.radius - std::sqrt(std::max(0.0, R * R - (R - w) * (R - w)));
            }
            return r + (piece.radius - r) * (s - h) / a;
        }
        h = piece.height;
        r = piece.radius;
    }
    return r;
}

// What a tool of the profile sweeps going round a hole's axis level by level, from its top level (`levels` above
// its last) down to its last, the radius it goes round at shrinking by `taper` a unit of depth to `last` at the
// last level: at height s above the last tip, the widest of the tool at every level, e(u) + r(s - u) with u the
// level's height. The widest lies at the top or last level, or where a piece of the tool's outline turns from
// steeper than the taper to less steep; taken at heights evenly apart, in straight pieces (a hair inside it
// where it bends round a corner).
tool_profile taperedSweep(const tool_profile& p, double last, double taper, double levels) {
    std::vector<double> turns{0};
    double h = 0;
    for (int i = 0; i < p.count; ++i) {
        const tool_profile_piece& piece = p.pieces[i];
        turns.push_back(piece.height);
        if (piece.corner == kToolProfileCorner)
            turns.push_back(piece.height - (piece.height - h) * taper / std::sqrt(1 + taper * taper));
        h = piece.height;
    }
    const auto widest = [&](double s) {
        const double most = std::min(s, levels);
        double w = radiusAt(p, s);
        w = std::max(w, taper * most + radiusAt(p, s - most));
        for (double turn : turns)
            if (s - turn > 0 && s - turn < most) w = std::max(w, taper * (s - turn) + radiusAt(p, turn));
        return last + w;
    };
    tool_profile out;
    out.tipRadius = widest(0);
    const double height = levels + h;
    const int pieces = kToolProfilePieces - 1;
    for (int i = 1; i <= pieces; ++i) out.pieces[out.count++] = {height * i / pieces, widest(height * i / pieces), 0};
    return out;
}

// Whether the operation's tool goes round a milled hole's path rather than down its axis.
bool milledPath(const OPE_LIST& op, std::int16_t kind) {
    return !isSpot(op.toolType) && op.toolType != 3 && kind != kMilledNone && op.processOpe;
}

// Where the operation's tool comes down at the hole: its view, its shape, the operation's top and where the tool
// leaves the clearance plane.
struct DESCENT {
    VIEW_LIST* view = nullptr;
    tool_profile profile;
    double top = 0, from = 0;
};
bool descent(CReachPart& part, const OPE_LIST& op, const tp_tool& tool, const POINT_LIST& hole, DESCENT& d) {
    d.view = op.view ? op.view : hole.view;
    if (!d.view || tool_profile_of(&tool, &d.profile, T::taperLength(op)) != 1) return false;
    // The operation's heights are its own hole's; an equal hole takes them from its own point.
    d.top = T::topZ(op) + hole.ptView[2] - T::referenceZ(op);
    d.from = part.toolFrom(op, *d.view, hole);
    return true;
}

// What a tool's columns meet at one hole position: its first hit, if any.
struct ASKER {
    CReachPart part;

    bool ask(const POINT_LIST& hole, const VIEW_LIST& view, double from, double tip, const tool_profile& profile,
             column_hit& hit) {
        if (!(from > tip)) return false;
        const tool_column c = holeToolColumn(hole, view, from, tip, profile);
        return reach_first_material(part.solids(), &c, &hit) == 1;
    }

    // The first material the operation's tool meets at the hole, from the clearance plane down.
    bool meets(const OPE_LIST& op, const tp_tool& tool, POINT_LIST& hole, column_hit& hit) {
        const std::int16_t kind = milledKindOf(op);
        if (!milledPath(op, kind)) {
            tool_column c;
            return cycleColumn(part, op, tool, hole, T::tipLength(op), c) &&
                   reach_first_material(part.solids(), &c, &hit) == 1;
        }
        DESCENT d;
        if (!descent(part, op, tool, hole, d)) return false;
        const double tip = hole.ptView[2] + operationDepth(op, tool, 0);
        return milled(op, *op.processOpe, kind, tool, hole, *d.view, d.from, d.top, tip, d.profile, hit);
    }

    // A milled hole's tool as the host's path takes it (host/ops/toolpath.cpp): down the hole's axis, then round
    // it, out by the hole's radius less its own and the mill's offset; the circle mill, helix bore and thread
    // mill at one radius down to the bottom (the thread's crests cut beyond its minor diameter), the contour at
    // the circle the operation chains (host_operation.cpp, attachContour) narrowed by the wall's taper level by
    // level, once at its bottom where that lies above its top, which the tool comes down the axis to first; a
    // chamfer mill's contour beside the edge by the chamfer's width, its tip at the entry below the top.
    bool milled(const OPE_LIST& op, const PROCESS_OPE& def, std::int16_t kind, const tp_tool& tool, POINT_LIST& hole,
                const VIEW_LIST& view, double from, double top, double tip, tool_profile profile, column_hit& hit) {
        const double R = tool.diameter / 2, offset = opeGet(def, process_ope::hostValue);
        const auto round = [&](double diameter) { return movedOut(profile, std::max(0.0, diameter / 2 - R - offset)); };
        // The circle, helix and thread go round between the top and the bottom, whichever is the lower.
        const double deepest = std::min(top, tip);
        switch (kind) {
        case kCircleMill:
            return ask(hole, view, from, deepest,
                       round(def.get<double>(process_ope::circleMillBlock + op_circle_layout::circleDiameter)), hit);
        case kHelixBore:
            return ask(hole, view, from, deepest,
                       round(def.get<double>(process_ope::helixBoreBlock + op_helix_layout::boreDiameter)), hit);
        case kThreadMill: {
            const tool_profile crests = movedOut(profile, std::max(0.0, op.milledDiam / 2 - R));
            return ask(hole, view, from, deepest, narrowed(crests, minorDiameter(op, op.milledDiam) / 2), hit);
        }
        default: break;
        }
        const std::size_t contour = process_ope::contourBlock;
        const double arc = contourCircleDiameter(op) / 2;
        const bool chamfer = def.get<std::int16_t>(contour + op_contour_layout::mode) == 2;
        if (chamfer) tip = top - def.get<double>(contour + op_contour_layout::chamferTip);
        // Down the axis to the top first.
        if (top < tip && ask(hole, view, from, top, profile, hit)) return true;
        double around = arc + def.get<double>(contour + op_contour_layout::chamferWidth) - R;
        if (!chamfer) {
            const std::size_t cuts = process_ope::hostBlock64;
            const double taper = def.bytes[cuts + op_depth_cuts_layout::taperOn]
                                     ? std::tan(def.get<double>(cuts + op_depth_cuts_layout::taperAngle))
                                     : 0;
            around = arc - taper * (hole.ptView[2] - tip) - R - offset;
            if (taper > 0 && top > tip)
                return ask(hole, view, from, tip, taperedSweep(profile, std::max(0.0, around), taper, top - tip), hit);
        }
        return ask(hole, view, from, tip, movedOut(profile, std::max(0.0, around)), hit);
    }
};

}  // namespace

double CReachPart::toolFrom(const OPE_LIST& op, VIEW_LIST& view, const POINT_LIST& hole) {
    const auto [it, made] = planeZ_.try_emplace(&view, 0.0);
    if (made) it->second = toolPlaneZ(op, view);
    const double zo = it->second, z = hole.ptView[2];
    return std::max({zo + clearancePlane(op, zo), z + g_globals->settings.retractHeight,
                     T::topZ(op) + z - T::referenceZ(op)});
}

bool cycleColumn(CReachPart& part, const OPE_LIST& op, const tp_tool& tool, const POINT_LIST& hole,
                 double breakthrough, tool_column& column) {
    DESCENT d;
    if (milledPath(op, milledKindOf(op)) || !descent(part, op, tool, hole, d)) return false;
    double tip = hole.ptView[2] + operationDepthBreaking(op, tool, 0, breakthrough), taken = 0;
    if (isSpot(op.toolType)) {
        // A spot or centre drill's cone below the mouth cuts the chamfer the process means.
        taken = std::max(0.0, d.top - tip);
    } else if (op.toolType == 3) {
        // Past the depth of its full diameter, by the breakthrough where it goes through; under a flat floor its
        // point goes where the process lets it.
        if (tool.angle > 0 && tool.angle < 180) tip -= pointHeight(d.profile);
        if (T::tipCompensated(op)) tip -= breakthrough;
        if (op.flat != 0 && !T::tipCompensated(op)) taken = pointHeight(d.profile);
    } else if (isTap(op.toolType) || op.threadCode != 0) {
        d.profile = narrowed(d.profile, minorDiameter(op, tool.diameter) / 2);
    }
    if (!(d.from > tip)) return false;
    column = holeToolColumn(hole, *d.view, d.from, tip, d.profile, taken);
    return true;
}

const tp_tool* activeTool(const FULL_TOOLS_SEQ& entry, const OPE_LIST* op) {
    if (!entry.tools || !op || !op->active || !op->point || op->toolIndex < 0 ||
        static_cast<std::size_t>(op->toolIndex) >= entry.tools->size())
        return nullptr;
    return &(*entry.tools)[static_cast<std::size_t>(op->toolIndex)];
}

double pointHeight(const tool_profile& p) { return p.tipRadius == 0 && p.count > 0 ? p.pieces[0].height : 0; }

tool_column holeToolColumn(const POINT_LIST& hole, const VIEW_LIST& view, double from, double tip,
                           const tool_profile& profile, double taken) {
    tool_column c;
    std::copy(hole.ptUniv, hole.ptUniv + 3, c.axisPt);
    for (int i = 0; i < 3; ++i) c.axisDir[i] = -view.matrix[2][i];
    const double z = hole.ptView[2];
    c.top = z - from;
    c.bottom = z - tip;
    c.profile = profile;
    c.pointTaken = taken;
    c.tolerance = g_tolerances.tolT;
    c.wallTolerance = 2 * g_tolerances.tolT;
    // The faces of the hole's own walls (a planar face's base and trimmed surface are one face).
    int n = 0;
    for (const CYL_LIST* s = hole.firstCyl; s; s = s->next)
        for (int i = 0; i < std::clamp<int>(s->entCount, 0, kMaxCylEnts) && n < kColumnWallFaces; ++i) {
            column_face f;
            f.face = sld_face_of_surface(s->ents[i].entry, &f.solidId);
            const auto same = [&](const column_face& w) { return w.solidId == f.solidId && w.face == f.face; };
            if (f.solidId != 0 && std::none_of(c.wallFaces, c.wallFaces + n, same)) c.wallFaces[n++] = f;
        }
    return c;
}

std::vector<BLOCKED_HOLE> holesToolsRunInto(std::vector<FULL_TOOLS_SEQ>& sequence, bool onlyOn) {
    std::vector<BLOCKED_HOLE> blocked;
    std::unique_ptr<ASKER> asker;
    std::unordered_set<const POINT_LIST*> told;
    for (FULL_TOOLS_SEQ& entry : sequence) {
        for (OPE_LIST* op : entry.opes) {
            const tp_tool* tool = activeTool(entry, op);
            if (!tool) continue;
            forEachEqualHole(op->point, [&](POINT_LIST& hole) {
                if ((onlyOn && !hole.selected2) || told.count(&hole)) return;
                if (!asker) asker = std::make_unique<ASKER>();
                column_hit hit;
                if (!asker->meets(*op, *tool, hole, hit)) return;
                told.insert(&hole);
                blocked.push_back({&hole, tool->diameter, hit.solid, hit.at});
            });
        }
    }
    return blocked;
}

void leaveOutBlockedHoles(std::vector<FULL_TOOLS_SEQ>& sequence) {
    for (const BLOCKED_HOLE& b : holesToolsRunInto(sequence, true)) {
        b.hole->selected = 0;
        b.hole->selected2 = 0;
    }
    // The operations are made next: they take the room of what the check learnt (some 10 MB on a part of
    // 10,000 holes), which a later check learns again.
    reach_solids_forget();
}
