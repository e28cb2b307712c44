// The hole path done the plain way, written from the rule rather than from the search's code: every start
// walked to its end, each step looking at every hole left. The yardstick of the fast search in tests and
// benchmarks; it shares with it only the ties' widths and the elements' layout, so that a change of the
// search's rule shows as a difference from it.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "plugin/base/globals.h"
#include "plugin/tooling/hole_path.h"

namespace plain_path {

constexpr double kFullTurn = 2 * std::numbers::pi;

// Two lengths are the same length when they differ by no more than a relative 1e-9: on a grid, lengths that
// are equal differ in their last bits with where the grid lies, and the path must not follow those bits.
inline bool sameLength(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::min(a, b); }

// The direction of the step (dx, dy): its angle counter-clockwise from the X axis in [0, a full turn); a
// step within the angle tie of the X axis, on either side of it, is at 0.
inline double directionOf(double dx, double dy) {
    double angle = std::atan2(dy, dx);
    if (angle < 0) angle += kFullTurn;
    return angle < hole_path::kAngleTie || kFullTurn - angle < hole_path::kAngleTie ? 0 : angle;
}

// The hole after `current` among those not yet visited (-1 when none is left), and the step's length: the
// nearest, where holes within the distance tie of it are as near; of those the one whose direction is
// least, directions within the angle tie of it being the same; of those the nearer; and of holes that are
// still the same length, the first in the list.
inline std::int32_t nextHole(const PATH_ELEMENT* e, std::int32_t first, std::int32_t count, std::int32_t current,
                             const std::vector<bool>& visited, double* length) {
    const auto offset = [&](std::int32_t j, int k) { return e[j].point[k] - e[current].point[k]; };
    const auto distance = [&](std::int32_t j) {
        const double dx = offset(j, 0), dy = offset(j, 1);
        return std::sqrt(dx * dx + dy * dy);
    };
    double nearest = -1;
    for (std::int32_t j = first; j < first + count; ++j)
        if (!visited[j - first] && (nearest < 0 || distance(j) < nearest)) nearest = distance(j);
    if (nearest < 0) return -1;
    // Only the few as near as the nearest are looked at further.
    std::vector<std::int32_t> left;
    for (std::int32_t j = first; j < first + count; ++j)
        if (!visited[j - first] && distance(j) - nearest < g_tolerances.tol04T) left.push_back(j);
    double least = kFullTurn;
    for (std::int32_t j : left) least = std::min(least, directionOf(offset(j, 0), offset(j, 1)));
    std::erase_if(left, [&](std::int32_t j) {
        return directionOf(offset(j, 0), offset(j, 1)) - least >= hole_path::kAngleTie;
    });
    double nearer = distance(left.front());
    for (std::int32_t j : left) nearer = std::min(nearer, distance(j));
    std::int32_t chosen = -1;
    for (std::int32_t j : left)
        if (sameLength(distance(j), nearer) && (chosen < 0 || j < chosen)) chosen = j;
    *length = distance(chosen);
    return chosen;
}

}  // namespace plain_path

// Links [first, first + count) like orderPointsNearest: of the walks from every start, the one from the first
// start in the list whose total is the same length as the least. Returns that start and the least total.
inline std::int32_t referencePathOrder(PATH_ELEMENT* e, std::int32_t first, std::int32_t count, double* bestTotal) {
    auto walk = [&](std::int32_t s) {
        for (std::int32_t i = first; i < first + count; ++i) e[i].next = -1;
        std::vector<bool> visited(static_cast<std::size_t>(count), false);
        visited[s - first] = true;
        double total = 0, length = 0;
        for (std::int32_t current = s;;) {
            const std::int32_t next = plain_path::nextHole(e, first, count, current, visited, &length);
            if (next < 0) break;
            e[current].next = next;
            visited[next - first] = true;
            total += length;
            current = next;
        }
        return total;
    };
    std::vector<double> totals;
    for (std::int32_t s = first; s < first + count; ++s) totals.push_back(walk(s));
    const double least = totals.empty() ? 0 : *std::min_element(totals.begin(), totals.end());
    std::int32_t kept = first;
    while (kept < first + count - 1 && !plain_path::sameLength(totals[kept - first], least)) ++kept;
    walk(kept);
    if (bestTotal) *bestTotal = least;
    return kept;
}

// The elements visited from `start` following `next`.
inline std::vector<std::int32_t> pathOf(const std::vector<PATH_ELEMENT>& e, std::int32_t start) {
    std::vector<std::int32_t> order;
    for (std::int32_t i = start; i >= 0 && order.size() <= e.size(); i = e[i].next) order.push_back(i);
    return order;
}

// `count` holes on a grid of pitch `pitch` (many equal distances and angles), some of them moved off it by
// less than the distance tie when `jitter` is given, in a shuffled order.
inline std::vector<PATH_ELEMENT> gridLayout(int count, double pitch, double jitter, unsigned seed) {
    std::mt19937 random(seed);
    const int side = 1 + static_cast<int>(std::sqrt(static_cast<double>(count)) * 1.5);
    std::uniform_int_distribution<int> cell(0, side - 1);
    std::uniform_real_distribution<double> wobble(-jitter, jitter);
    std::vector<PATH_ELEMENT> e(count);
    for (PATH_ELEMENT& p : e) {
        p.point[0] = cell(random) * pitch + (random() % 3 == 0 ? wobble(random) : 0.0);
        p.point[1] = cell(random) * pitch + (random() % 3 == 0 ? wobble(random) : 0.0);
    }
    return e;
}
