// The pipeline's own stages: RemovePockets (10), SetEntry (16) and the final sweep of empty holes and
// views (20). Chains run from the top (`firstCyl`) down, zSup above zInf in the view's frame; T and 4T are
// g_tolerances.tolT and tol4T; sweep angles are radians, the open-arc setting degrees.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/api.h"
#include "plugin/base/directions.h"
#include "plugin/base/globals.h"
#include "plugin/recognition/pipeline.h"
#include "plugin/recognition/pipeline_raw.h"
#include "plugin/recognition/segment_ends.h"
#include "plugin/model/tree.h"
#include "plugin/base/vectors.h"
#include "plugin/services/recognition.h"

namespace {

// pi plus 0.1 degree: a setting above a half turn still leaves full turns out.
constexpr double kPocketAngleCeiling = 3.143337982841786;

void freeFrom(CYL_LIST* cyl) {
    while (cyl) {
        CYL_LIST* next = cyl->next;
        freeCylList(cyl);
        cyl = next;
    }
}

void emptyPoint(POINT_LIST* point) {
    freeFrom(point->firstCyl);
    point->firstCyl = nullptr;
    point->cylCount = 0;
}

// A pocket reaching in from the top: a segment with a wide floor ring under a chain of partial walls, or
// a first segment that is a partial wall deeper than it is wide.
bool isTopPocketEnd(const CYL_LIST* s, bool first, bool partialSoFar, double limit) {
    const double t = g_tolerances.tolT;
    if (s->bottomFlat && s->rInf + g_tolerances.tol4T < s->rFlatMaxBtm && partialSoFar) return true;
    return first && t < s->rSup && std::fabs(s->Asw) < limit &&
           std::max(s->rSup, s->rInf) < std::fabs(s->zSup - s->zInf);
}

void removePocketFromTop(const VIEW_LIST* view, POINT_LIST* point, double limit) {
    bool partialSoFar = true;
    int count = 0;
    for (CYL_LIST* s = point->firstCyl; s; s = s->next) {
        ++count;
        partialSoFar = partialSoFar && std::fabs(s->Asw) <= limit;
        if (!isTopPocketEnd(s, s == point->firstCyl, partialSoFar, limit)) continue;
        CYL_LIST* rest = s->next;
        if (!rest) {
            noteDroppedSegments(DROP_RULE::Pocket, point->firstCyl);
            emptyPoint(point);
            return;
        }
        s->next = nullptr;
        rest->prev = nullptr;
        noteDroppedSegments(DROP_RULE::Pocket, point->firstCyl);
        freeFrom(point->firstCyl);
        point->firstCyl = rest;
        point->cylCount -= count;
        copyVector(point->ptUniv, rest->cUniv);
        double t[3][3];
        transpose_matrix_33(view->matrix, t);
        mul_mat_vector(t, rest->cUniv, point->ptView);
        return;
    }
}

bool partialToEnd(const CYL_LIST* s, double limit) {
    for (; s; s = s->next)
        if (std::fabs(s->Asw) > limit) return false;
    return true;
}

void removePocketFromBottom(POINT_LIST* point, double limit) {
    for (CYL_LIST* s = point->firstCyl; s; s = s->next) {
        const bool ringPocket = s->topFlat && s->rSup + g_tolerances.tol4T < s->rFlatMaxTop && partialToEnd(s, limit);
        const bool slotPocket = !s->next && std::fabs(s->Asw) < limit && s->rSup < std::fabs(s->zSup - s->zInf);
        if (!ringPocket && !slotPocket) continue;
        noteDroppedSegments(DROP_RULE::Pocket, s);
        if (!s->prev) {
            emptyPoint(point);
            return;
        }
        s->prev->next = nullptr;
        for (CYL_LIST* c = s; c; c = c->next) --point->cylCount;
        freeFrom(s);
        return;
    }
}

// One end of a hole: its radius, and whether a flat closes or shoulders it (with the flat's least radius).
struct HOLE_END {
    double r;
    bool flat;
    double flatMin;
};
HOLE_END topEnd(const POINT_LIST* point) {
    const CYL_LIST* first = point->firstCyl;
    return {first->rSup, first->topFlat != 0, first->rFlatMinTop};
}
HOLE_END bottomEnd(const POINT_LIST* point) {
    const CYL_LIST* last = lastCyl(point);
    return {last->rInf, last->bottomFlat != 0, last->rFlatMinBtm};
}

// The hole is entered from its `far` end rather than from `near`: `near` is narrower than the open far end,
// or its shoulders face the other way.
bool enteredFromFar(const HOLE_END& near, const HOLE_END& far) {
    if (near.r + g_tolerances.tol04T < far.r && !far.flat) return true;
    if (near.flat && far.flat && near.flatMin < far.flatMin) return true;
    return near.flat && !far.flat;
}
bool enteredFromBelow(const POINT_LIST* point) { return enteredFromFar(topEnd(point), bottomEnd(point)); }
bool enteredFromAbove(const POINT_LIST* point) { return enteredFromFar(bottomEnd(point), topEnd(point)); }

// Reads the same from either end: a bore through, open or shouldered alike at both.
bool eitherWay(const POINT_LIST* point) { return !enteredFromBelow(point) && !enteredFromAbove(point); }

// The holes of the view that only one end enters.
int enteredOneWay(const VIEW_LIST* view) {
    int count = 0;
    for (const POINT_LIST* p = view->firstPoint; p; p = p->next) count += p->firstCyl && !eitherWay(p);
    return count;
}

const VIEW_LIST* viewNumbered(const VIEW_LIST* tree, int number) {
    for (const VIEW_LIST* v = tree; v; v = v->next)
        if (v->viewNumber == number) return v;
    return nullptr;
}

void unlinkPoint(VIEW_LIST* view, POINT_LIST* point) {
    if (point->prev) point->prev->next = point->next;
    else view->firstPoint = point->next;
    if (point->next) point->next->prev = point->prev;
    point->prev = point->next = nullptr;
}

}  // namespace

int cylsRemovePockets(VIEW_LIST* tree) {
    const double limit = std::min(g_globals->settings.minSweepAngle * std::numbers::pi / 180.0, kPocketAngleCeiling);
    for (VIEW_LIST* view = tree; view; view = view->next)
        for (POINT_LIST* point = view->firstPoint; point; point = point->next) {
            removePocketFromTop(view, point, limit);
            removePocketFromBottom(point, limit);
        }
    return 0;
}

int cylsSetEntry(VIEW_LIST* tree, const ALLOWED_VIEWS& allowed) {
    // One index for the stage keeps finding the opposite view and its last hole cheap on large parts.
    const std::unique_ptr<CMoveIndex> moveIndex = makeMoveIndex();
    CMoveIndex& index = *moveIndex;
    for (VIEW_LIST* view = tree; view; view = view->next) {
        if (view->passMark != 0) continue;
        for (POINT_LIST* point = view->firstPoint; point;) {
            POINT_LIST* next = point->next;
            if (point->firstCyl && enteredFromBelow(point)) {
                const int moved = movePointToView(tree, view, point, &index);
                if (moved < 0) return moved;
            }
            point = next;
        }
    }
    // A hole either end enters is drilled from the side that more of its direction's holes are entered
    // from, in their set-up. The side it was filed under is only the sense in which the host's views first
    // met its axis, which follows how the part lies: turned, a plate's through holes went to its underside
    // alone. On a tie it stays (a plate of bores through only: which side is then the part's top is not in
    // its shape).
    for (VIEW_LIST* view = tree; view; view = view->next) {
        const double against[3] = {-view->matrix[2][0], -view->matrix[2][1], -view->matrix[2][2]};
        if (isDirInSelViews(allowed, against, 0) != kSameSense) continue;
        const VIEW_LIST* opposite = viewNumbered(tree, getOppositeView(view->viewNumber));
        if (!opposite || enteredOneWay(opposite) <= enteredOneWay(view)) continue;
        for (POINT_LIST* point = view->firstPoint; point;) {
            POINT_LIST* next = point->next;
            if (point->firstCyl && eitherWay(point)) {
                if (const int moved = movePointToView(tree, view, point, &index); moved < 0) return moved;
            }
            point = next;
        }
    }
    for (VIEW_LIST* view = tree; view; view = view->next) view->passMark = 0;
    return 0;
}

VIEW_LIST* eraseVoidViews(VIEW_LIST* tree) {
    for (VIEW_LIST* view = tree; view; view = view->next)
        for (POINT_LIST* point = view->firstPoint; point;) {
            POINT_LIST* next = point->next;
            if (point->cylCount < 1 || !point->firstCyl) {
                unlinkPoint(view, point);
                freePointList(point);
                --view->pointCount;
            }
            point = next;
        }
    for (VIEW_LIST* view = tree; view;) {
        VIEW_LIST* next = view->next;
        // A view whose count went wrong elsewhere but has no hole left goes too: the tree's invariants hold
        // for the caller either way.
        if (view->pointCount < 1 || !view->firstPoint) {
            if (view->prev) view->prev->next = next;
            else tree = next;
            if (next) next->prev = view->prev;
            for (POINT_LIST* point = view->firstPoint; point;) {
                POINT_LIST* after = point->next;
                freePointList(point);
                point = after;
            }
            freeViewList(view);
        }
        view = next;
    }
    for (VIEW_LIST* view = tree; view; view = view->next)
        for (POINT_LIST* point = view->firstPoint; point; point = point->next) point->movedMark = 0;
    return tree;
}
