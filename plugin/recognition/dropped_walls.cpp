// The walls the recognition's rules left out, kept for the run's summary and log.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "plugin/model/tree.h"
#include "plugin/recognition/pipeline_raw.h"
#include "plugin/services/recognition.h"

namespace {

std::vector<DROPPED_WALL>& walls() {
    static std::vector<DROPPED_WALL> list;
    return list;
}

// The point of the axis half way from `top` (world), `length` down the frame's Z row: a wall or hole the
// recognition leaves out before it knows from which end it would be drilled is told there, since its top
// is only the end the host's views met first, which follows how the part lies.
void middleOfAxis(const double top[3], const double frame[3][3], double length, double out[3]) {
    for (int k = 0; k < 3; ++k) out[k] = top[k] - length / 2 * frame[2][k];
}

}  // namespace

const std::vector<DROPPED_WALL>& droppedWalls() { return walls(); }

void clearDroppedWalls() { walls().clear(); }

void noteDroppedSegment(DROP_RULE rule, const CYL_LIST& segment) {
    DROPPED_WALL w;
    w.rule = rule;
    middleOfAxis(segment.cUniv, segment.matrix, segment.zSup - segment.zInf, w.position);
    w.diameter = 2 * std::max(segment.rSup, segment.rInf);
    w.sweep = std::fabs(segment.Asw) * 180 / std::numbers::pi;
    walls().push_back(w);
}

void noteDroppedSegments(DROP_RULE rule, const CYL_LIST* first) {
    for (const CYL_LIST* s = first; s; s = s->next) noteDroppedSegment(rule, *s);
}

void noteDroppedHole(DROP_RULE rule, const POINT_LIST& hole, double radius, double sweep) {
    double at[3];
    std::copy(std::begin(hole.ptUniv), std::end(hole.ptUniv), at);
    if (const CYL_LIST* first = hole.firstCyl) {
        const CYL_LIST* last = first;
        while (last->next) last = last->next;
        middleOfAxis(hole.ptUniv, first->matrix, first->zSup - last->zInf, at);
    }
    noteDroppedAt(rule, at, radius);
    walls().back().sweep = std::fabs(sweep) * 180 / std::numbers::pi;
}

void noteDroppedAt(DROP_RULE rule, const double position[3], double radius) {
    DROPPED_WALL w;
    w.rule = rule;
    std::copy(position, position + 3, w.position);
    w.diameter = 2 * radius;
    walls().push_back(w);
}

void noteDroppedWholeHole(DROP_RULE rule, const POINT_LIST& hole) {
    double widest = 0;
    for (const CYL_LIST* s = hole.firstCyl; s; s = s->next) widest = std::max({widest, s->rSup, s->rInf});
    noteDroppedAt(rule, hole.ptUniv, widest);
}

void noteToolRunsInto(const POINT_LIST& hole, double toolDiameter, std::int32_t solid, double depth) {
    noteDroppedWholeHole(DROP_RULE::ToolRunsInto, hole);
    DROPPED_WALL& w = walls().back();
    w.toolDiameter = toolDiameter;
    w.solid = solid;
    w.depth = depth;
}

void noteNotMadeThrough(const POINT_LIST& hole, double toolDiameter, std::int32_t solid, double room, double point) {
    noteToolRunsInto(hole, toolDiameter, solid, room);
    DROPPED_WALL& w = walls().back();
    w.rule = DROP_RULE::NotThrough;
    w.point = point;
}

void noteShortOfEnd(const POINT_LIST& hole, double toolDiameter, std::int32_t solid, double room, double shortBy,
                    bool tap) {
    noteToolRunsInto(hole, toolDiameter, solid, room);
    DROPPED_WALL& w = walls().back();
    w.rule = DROP_RULE::ShortOfEnd;
    w.shortBy = shortBy;
    w.tap = tap;
}
