// Which walls make one hole: a hole is the air its walls bound, whichever solid each wall comes from.
// Heights and radii are those of one view (top above bottom); T = g_tolerances.tolT.
//
// At one place, walls of one solid are one hole's, which the stages after the raw build shape as they always
// did. Walls of different solids that overlap with one radius (within T) are one wall: a bore split along
// its axis or round it, bodies that overlap, a body stored twice. Where walls meet end to end (plates
// stacked, one hole through both), the air goes on from the narrowest wall ending there into the narrowest
// going on from there, whose holes are then one. A wall that overlaps another's heights inside its radius
// is material standing in that hole (a washer, a bushing, a ring): the two holes never join, the standing
// solid's bore being a hole of its own, and the tools' reach meets and tells what stands in the other. A
// face of a solid none of a hole's walls come from (a pin, a ball, a block under a plate) is what stands in
// that hole's way, never its wall, floor, shoulder or end, nor another hole it runs into.
// The raw build and the axis joining decide it on the walls themselves; every later stage compares holes
// already decided, whose solids name them: pieces of one hole share a solid, holes kept apart share none.
#pragma once
#include <cstdint>
#include <vector>

#include "host/api.h"

struct CYL_LIST;
struct POINT_LIST;

// ---- by the walls ----------------------------------------------------------------------------------------
// A wall at one place: its heights and its radii at them, and the hole it lies in (an index of the caller's).
struct BORE_WALL {
    double top, bottom;
    double rTop, rBottom;
    std::uint32_t hole;
};

// How two walls at one place meet.
enum class WALLS_MEET {
    Apart,      // a gap between them along the axis
    EndToEnd,   // one ends where the other starts, within 2T
    OneWall,    // overlapping with one radius
    Nested,     // overlapping, one inside the other's radius: the narrower stands in the wider's hole
};
// `aNarrower` is set for Nested.
WALLS_MEET wallsMeet(const BORE_WALL& a, const BORE_WALL& b, bool* aNarrower = nullptr);

// The holes 0 .. n - 1 of one place, `solids[h]` the solids of hole h's walls (chainSolids, model/tree.h; none
// when no face's solid is known) and `walls` all their walls (reordered): the hole each makes with the others,
// as the least index of those it joins. Walls are compared only where they overlap or meet, in order of height.
std::vector<std::uint32_t> boresOfPlace(std::vector<BORE_WALL>& walls, const std::vector<std::vector<db_ptr>>& solids);

// ---- by the solids of holes already decided -------------------------------------------------------------
// The solid the segment's first face was made from (sld_of_surface); 0 for a free surface.
db_ptr segmentSolid(const CYL_LIST& segment);
// Whether two lists of solids (chainSolids) share one, or either holds a free surface, whose solid is not
// known: only then are they one hole's.
bool sharesSolid(const std::vector<db_ptr>& a, const std::vector<db_ptr>& b);
// Whether a face of `faceSolid` is one of another solid than the hole's walls (`holeSolids`, chainSolids):
// what stands in the hole's way rather than a wall, floor or end of it. False for a free face.
bool ofAnotherSolid(const std::vector<db_ptr>& holeSolids, db_ptr faceSolid);
// The same for the chain of `hole`, asked of a face whose segment at hand is `segment`: a face of that
// segment's own solid is the hole's without looking further.
bool ofAnotherSolid(const POINT_LIST& hole, const CYL_LIST& segment, db_ptr faceSolid);
// Whether `hole` and the chain of segments from `first` both come from solids and share none: the hole is
// then one of its own beside the chain, however near.
bool ofOtherSolidsOnly(const POINT_LIST& hole, const CYL_LIST* first);
