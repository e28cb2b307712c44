// Which walls make one hole (bore_walls.h).
#include "plugin/recognition/bore_walls.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "plugin/base/globals.h"
#include "plugin/model/tree.h"

namespace {

// The wall's radius at height z of its heights (straight between its ends).
double radiusAt(const BORE_WALL& w, double z) {
    const double height = w.top - w.bottom;
    if (!(height > 0)) return std::max(w.rTop, w.rBottom);
    return w.rBottom + (w.rTop - w.rBottom) * std::clamp((z - w.bottom) / height, 0.0, 1.0);
}

class CJoined {
public:
    explicit CJoined(std::size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0u); }
    std::uint32_t root(std::uint32_t h) {
        while (parent_[h] != h) h = parent_[h] = parent_[parent_[h]];
        return h;
    }
    // The lower index leads, so that the result is each hole's least joined index.
    void join(std::uint32_t a, std::uint32_t b) {
        a = root(a);
        b = root(b);
        if (a != b) parent_[std::max(a, b)] = std::min(a, b);
    }

private:
    std::vector<std::uint32_t> parent_;
};

}  // namespace

WALLS_MEET wallsMeet(const BORE_WALL& a, const BORE_WALL& b, bool* aNarrower) {
    const double t = g_tolerances.tolT, t2 = g_tolerances.tol2T;
    const double high = std::min(a.top, b.top), low = std::max(a.bottom, b.bottom);
    if (high - low < -t2) return WALLS_MEET::Apart;
    if (high - low <= t2) return WALLS_MEET::EndToEnd;
    const double aboveGap = radiusAt(b, high) - radiusAt(a, high), belowGap = radiusAt(b, low) - radiusAt(a, low);
    if (std::fabs(aboveGap) <= t && std::fabs(belowGap) <= t) return WALLS_MEET::OneWall;
    if (aNarrower) *aNarrower = aboveGap + belowGap > 0;
    return WALLS_MEET::Nested;
}

std::vector<std::uint32_t> boresOfPlace(std::vector<BORE_WALL>& walls, const std::vector<std::vector<db_ptr>>& solids) {
    const auto n = static_cast<std::uint32_t>(solids.size());
    CJoined joined(n);
    // Holes of one solid are one; a free surface's, or one of faces no solid is known for, is one with every
    // other.
    std::unordered_map<db_ptr, std::uint32_t> holeOf;
    for (std::uint32_t h = 0; h < n; ++h) {
        if (solids[h].empty()) holeOf.emplace(0, h);
        for (const db_ptr solid : solids[h]) {
            const auto [at, added] = holeOf.emplace(solid, h);
            if (!added) joined.join(at->second, h);
        }
    }
    if (const auto free = holeOf.find(0); free != holeOf.end())
        for (std::uint32_t h = 0; h < n; ++h) joined.join(free->second, h);

    // Every two walls of different holes that overlap, found going down the walls by their tops: a wall
    // already passed overlaps the one at hand while it reaches below that one's top. Walls that are one wall
    // join their holes, whatever else their holes hold (the same body twice, two bodies overlapping).
    std::sort(walls.begin(), walls.end(), [](const BORE_WALL& a, const BORE_WALL& b) { return a.top > b.top; });
    const double t2 = g_tolerances.tol2T;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> nested;
    std::vector<const BORE_WALL*> reaching;
    for (const BORE_WALL& w : walls) {
        std::erase_if(reaching, [&](const BORE_WALL* above) { return above->bottom + t2 >= w.top; });
        for (const BORE_WALL* above : reaching) {
            if (joined.root(above->hole) == joined.root(w.hole)) continue;
            const WALLS_MEET how = wallsMeet(*above, w);
            if (how == WALLS_MEET::OneWall) joined.join(above->hole, w.hole);
            if (how == WALLS_MEET::Nested) nested.emplace_back(above->hole, w.hole);
        }
        reaching.push_back(&w);
    }

    // Where walls meet end to end, the air goes on from the narrowest wall ending there into the narrowest
    // starting there: the wider ones' air lies behind the material of the narrower's solid (a sleeve's bore,
    // not the bore the sleeve is pressed into, goes on into the plate under both). Their holes join, going
    // up the axis, but a hole never joins one it stands in or that stands in it (a washer's bore goes on into
    // the plate's under it, but the washer stands in the plate's counterbore).
    struct END {
        double z, r;
        double far, farR;   // the wall's other end
        std::uint32_t hole;
        bool isTop;         // the wall goes down from here
    };
    std::vector<END> ends;
    ends.reserve(2 * walls.size());
    for (const BORE_WALL& w : walls) {
        ends.push_back({w.top, w.rTop, w.bottom, w.rBottom, w.hole, true});
        ends.push_back({w.bottom, w.rBottom, w.top, w.rTop, w.hole, false});
    }
    std::sort(ends.begin(), ends.end(), [](const END& a, const END& b) { return a.z < b.z; });
    // Of two walls as narrow, the one that reaches less far from the meeting: the choice is the walls', not
    // the order the file gave their bodies.
    const auto narrower = [](const END& a, const END& b) {
        if (a.r != b.r) return a.r < b.r;
        if (a.far != b.far) return std::fabs(a.far - a.z) < std::fabs(b.far - b.z);
        return a.farR < b.farR;
    };
    const auto standApart = [&](std::uint32_t a, std::uint32_t b) {
        a = joined.root(a);
        b = joined.root(b);
        return std::any_of(nested.begin(), nested.end(), [&](const auto& pair) {
            const std::uint32_t x = joined.root(pair.first), y = joined.root(pair.second);
            return (x == a && y == b) || (x == b && y == a);
        });
    };
    for (std::size_t first = 0, last; first < ends.size(); first = last) {
        const END* upper = nullptr;   // the narrowest wall ending at this height, coming down to it
        const END* lower = nullptr;   // the narrowest going on down from it
        for (last = first; last < ends.size() && ends[last].z - ends[first].z <= t2; ++last) {
            const END& e = ends[last];
            const END*& narrowest = e.isTop ? lower : upper;
            if (!narrowest || narrower(e, *narrowest)) narrowest = &e;
        }
        if (upper && lower && joined.root(upper->hole) != joined.root(lower->hole) &&
            !standApart(upper->hole, lower->hole))
            joined.join(upper->hole, lower->hole);
    }

    std::vector<std::uint32_t> lead(n);
    for (std::uint32_t h = 0; h < n; ++h) lead[h] = joined.root(h);
    return lead;
}

db_ptr segmentSolid(const CYL_LIST& segment) {
    const int count = std::clamp<int>(segment.entCount, 0, kMaxCylEnts);
    return count > 0 ? sld_of_surface(segment.ents[0].entry) : 0;
}

bool sharesSolid(const std::vector<db_ptr>& a, const std::vector<db_ptr>& b) {
    const auto holds = [](const std::vector<db_ptr>& list, db_ptr solid) {
        return std::find(list.begin(), list.end(), solid) != list.end();
    };
    if (holds(a, 0) || holds(b, 0)) return true;
    return std::any_of(a.begin(), a.end(), [&](db_ptr solid) { return holds(b, solid); });
}

bool ofAnotherSolid(const std::vector<db_ptr>& holeSolids, db_ptr faceSolid) {
    return faceSolid != 0 && !holeSolids.empty() && !sharesSolid(holeSolids, {faceSolid});
}

bool ofAnotherSolid(const POINT_LIST& hole, const CYL_LIST& segment, db_ptr faceSolid) {
    if (faceSolid == 0 || faceSolid == segmentSolid(segment)) return false;
    return ofAnotherSolid(chainSolids(hole.firstCyl), faceSolid);
}

bool ofOtherSolidsOnly(const POINT_LIST& hole, const CYL_LIST* first) {
    const std::vector<db_ptr> chain = chainSolids(first), own = chainSolids(hole.firstCyl);
    return !chain.empty() && !own.empty() && !sharesSolid(own, chain);
}
