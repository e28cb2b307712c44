// Tool layout records and candidate tools. Tolerance comparisons are no strict order, so every sort here
// is a stable merge sort, which keeps equal entries in their order and stays within bounds.
#include "plugin/model/ope_list.h"
#include "plugin/model/tool_records.h"
#include "plugin/model/tree.h"
#include "plugin/services/tooling.h"
#include "plugin/tooling/tool_layout_records.h"

#include <algorithm>
#include <cmath>

#include "platform/sys/paths.h"
#include "plugin/base/globals.h"
#include "plugin/base/utilities.h"
#include "plugin/base/cycle_names.h"
#include "plugin/tooling/equal_holes.h"
#include "plugin/model/ope_list.h"
#include "plugin/tooling/tool_library.h"

namespace {

int differs(double a, double b, double tolerance) {
    if (std::fabs(a - b) < tolerance) return 0;
    return a < b ? -1 : 1;
}

// Null while the globals are not constructed; each caller then uses its own default instead.
const PRM_SETTINGS* settings() { return g_globals.constructed() ? &g_globals->settings : nullptr; }

}  // namespace

// When the part's tool array is not constructed, this returns a function-static empty vector. It
// is cleared on every call, so whatever a caller pushed into it earlier is gone by the next call.
std::vector<tp_tool>& partToolArray() {
    static std::vector<tp_tool> none;
    if (g_toolsArray.constructed()) return *g_toolsArray;
    none.clear();
    return none;
}

// Compares whole records with `extra` zeroed on copies, so two records that differ only in `extra`
// count as the same tool.
bool sameToolRecord(const tp_tool& a, const tp_tool& b) {
    tp_tool x = a, y = b;
    x.extra = y.extra = 0;
    return x == y;
}

double comparedLength(const tp_tool& t) {
    // Kind 0 compares the overall length and kind 2 the flute length. Any other kind, including
    // the default of 1 when there are no settings, compares the shoulder length.
    switch (settings() ? settings()->toolLengthKind : 1) {
    case 0: return t.overallLength;
    case 2: return t.fluteLength;
    default: return t.shoulderLength;
    }
}

// Appends to `out` without clearing it: one entry for each operation of each point of each view.
// Points with `excluded == 1` are always skipped; with `selectedOnly` set, unselected views and
// points and inactive operations are skipped too.
void TreeToolsLayout::buildDiamSort(VIEW_LIST* views, const OP_CYCLE_LIST& cycles, std::int16_t selectedOnly,
                                 std::vector<DIAM_SORT>& out) const {
    for (VIEW_LIST* v = views; v; v = v->next) {
        if (selectedOnly && !v->selected) continue;
        for (POINT_LIST* p = v->firstPoint; p; p = p->next) {
            if (p->excluded == 1) continue;
            if (selectedOnly && !p->selected) continue;
            for (OPE_LIST* o = p->opeList; o; o = o->next) {
                if (selectedOnly && !o->active) continue;
                DIAM_SORT e;
                e.operation = o;
                const auto cycle = o->cycle;
                // The sequence is set only for a cycle index inside the cycle list whose cycle is
                // milled; it is that cycle's number plus one. Otherwise the entry keeps its
                // default.
                if (cycle < static_cast<std::uint32_t>(cycles.count) && cycles.entries[cycle].milled)
                    e.sequence = static_cast<std::int16_t>(cycles.entries[cycle].number + 1);
                // Named entries are resolved by resolveNamedTools and left out of
                // splitByToolType's groups.
                e.namedTool = !fieldText(o->toolName).empty();
                e.toolType = static_cast<std::int16_t>(o->toolType);
                e.diameter = o->toolDiam;
                // The reach is the hole's own: from its mouth (the view's highest top is a height to
                // move at, not material over this hole) down to the bottom, and the material standing
                // over the mouths of its chain once. Equal holes have equal depths below their tops.
                const double top = std::max(p->ptView[2], o->zSup);
                e.depth = top - o->zInf;
                // highestHill becomes the largest hillT among the holes forEachEqualHole yields
                // for this point, starting from the entry's default.
                forEachEqualHole(p, [&](const POINT_LIST& equal) {
                    e.highestHill = std::max(e.highestHill, equal.hillT);
                });
                out.push_back(e);
            }
        }
    }
}

// Looks each named entry up by name in the configured library, of any type (type 0). A match
// stores the tool, sets found and clears toolCreated and inLibrary; an unmatched entry is left
// untouched.
void resolveNamedTools(std::vector<TreeToolsLayout::DIAM_SORT>& entries) {
    for (TreeToolsLayout::DIAM_SORT& e : entries) {
        if (!e.namedTool) continue;
        tp_tool t;
        if (!findLibraryToolByName(0, fieldText(e.operation->toolName), &t))
            continue;
        e.tool = t;
        e.found = 1;
        e.toolCreated = 0;
        e.inLibrary = 0;
    }
}

void TreeToolsLayout::sortByOperationOrder(std::vector<DIAM_SORT>& entries) {
    // Stable, so entries of one material keep their build order: view, then point, then operation.
    std::stable_sort(entries.begin(), entries.end(), [](const DIAM_SORT& a, const DIAM_SORT& b) {
        return a.operation->material < b.operation->material;
    });
}

// Opens a group at the first unnamed entry of `type`, and again whenever the alternative tool name
// (compared without case) or the material differs from the previous such entry. Entries of other
// types lie between without closing a group.
void TreeToolsLayout::splitByToolType(std::vector<DIAM_SORT>& entries, std::int16_t type, std::vector<GROUP>& groups) {
    const DIAM_SORT* previous = nullptr;
    for (DIAM_SORT& e : entries) {
        if (e.namedTool || e.toolType != type) continue;
        if (!previous) {
            groups.emplace_back();
        } else {
            const OPE_LIST& a = *previous->operation;
            const OPE_LIST& b = *e.operation;
            if (!plat::equalsNoCase(fieldText(a.altToolName), fieldText(b.altToolName)))
                groups.emplace_back();
            if (a.material != b.material)
                groups.emplace_back();
        }
        // Groups hold pointers into `entries`, so `entries` must not grow or shrink while the
        // groups are used.
        groups.back().push_back(&e);
        previous = &e;
    }
}

void TreeToolsLayout::sortByDiameterDepth(GROUP& group) {
    const bool hill = settings() && settings()->useHighestHill;
    const double T = g_tolerances.tolT;
    // Diameters ascend, and equal diameters within tolT put the deeper reach first. With
    // useHighestHill the hill is added to the depth. At diameter 6, depths 20 and 10 sort as 20
    // then 10.
    std::stable_sort(group.begin(), group.end(), [&](const DIAM_SORT* a, const DIAM_SORT* b) {
        if (int k = differs(a->diameter, b->diameter, T)) return k < 0;
        const double xa = a->depth + (hill ? a->highestHill : 0), xb = b->depth + (hill ? b->highestHill : 0);
        return differs(xb, xa, T) < 0;
    });
}

// Narrow chamfers first.
void sortByChamferWidth(TreeToolsLayout::GROUP& group) {
    // A chamfer diameter of 10 over a milled diameter of 8 gives a width of 2. Widths within tol4T
    // keep their order.
    auto width = [](const TreeToolsLayout::DIAM_SORT* e) {
        return e->operation->chamferDiam - e->operation->milledDiam;
    };
    std::stable_sort(group.begin(), group.end(), [&](const auto* a, const auto* b) {
        return differs(width(a), width(b), g_tolerances.tol4T) < 0;
    });
}

// The type must be equal, and the diameter within tolT inclusive. A non-empty text must occur in
// the name without regard to case, and a non-zero material must be equal. The corner radius counts
// only for types 19 and 15, and for type 11, which also needs subType 2; so a type-11 tool of
// subType 1 never matches.
bool toolMatchesCriteria(const tp_tool& t, std::int16_t type, double diameter, const std::string& text, double radius,
                         std::int16_t material) {
    const double T = g_tolerances.tolT;
    if (t.type != type || std::fabs(t.diameter - diameter) > T) return false;
    if (!text.empty() && findNoCaseStr(t.name, text) < 0) return false;
    if (material != 0 && t.material != material) return false;
    const bool radiusOk = std::fabs(t.cornerRadius - radius) <= T;
    switch (type) {
    case 19: case 15: return radiusOk;
    case 11: return t.subType == 2 && radiusOk;
    default: return true;
    }
}

void collectCandidateTools(const std::string& library, std::int16_t currentList,
                           std::vector<CToolsLayout::TOOLS_SELECTION>& out, std::int16_t type, double diameter,
                           const std::string& text, double radius, std::int16_t material) {
    using TOOLS_SELECTION = CToolsLayout::TOOLS_SELECTION;
    // Only the part array's tools are checked against what `out` already holds, and that includes
    // entries that were in `out` before this call.
    auto take = [&](const std::vector<tp_tool>& tools, std::int16_t source, bool unlessPresent) {
        for (const tp_tool& t : tools) {
            if (!toolMatchesCriteria(t, type, diameter, text, radius, material)) continue;
            if (unlessPresent && std::any_of(out.begin(), out.end(), [&](const TOOLS_SELECTION& c) {
                    return sameToolRecord(c.tool, t);
                }))
                continue;
            out.push_back({t, source});
        }
    };
    // Sources are taken in this order: the current list (when asked), then the library, then the
    // part array. The final stable sort keeps this order among tools of equal compared length.
    if (currentList) take(loadToolList(""), CToolsLayout::kFromCurrentList, false);
    // Backing storage for libraryTools when the library's tools are not kept.
    std::vector<tp_tool> read;
    take(libraryTools(library, read), CToolsLayout::kFromLibrary, false);
    take(partToolArray(), CToolsLayout::kFromToolArray, true);
    TreeToolsLayout::sortCandidatesByLength(out);
}

void TreeToolsLayout::sortCandidatesByLength(std::vector<TOOLS_SELECTION>& candidates) {
    std::stable_sort(candidates.begin(), candidates.end(), [](const TOOLS_SELECTION& a, const TOOLS_SELECTION& b) {
        return differs(comparedLength(a.tool), comparedLength(b.tool), g_tolerances.tolT) < 0;
    });
}

void sortToolsByDiameter(std::vector<tp_tool>& tools) {
    std::stable_sort(tools.begin(), tools.end(), [](const tp_tool& a, const tp_tool& b) {
        return differs(a.diameter, b.diameter, g_tolerances.tolT) < 0;
    });
}

// Appends the library's tools of `type` to `out` and sorts all of `out` by diameter. It returns
// the index of the tool nearest `diameter`: the first larger tool, unless the one before it is
// strictly nearer. The result is also 0 for an empty `out`, so callers must check `out` itself.
int TreeToolsLayout::collectLibraryTools(const std::string& library, std::int16_t type, double diameter,
                                      std::vector<tp_tool>& out) {
    std::vector<tp_tool> read;
    for (const tp_tool& t : libraryTools(library, read))
        if (t.type == type) out.push_back(t);
    sortToolsByDiameter(out);
    if (out.empty()) return 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // With diameters 6, 8 and 10, a wanted 8.5 stops at 10: 1.5 > 0.5, so index 1 (the 8). A
        // wanted 9 ties at 1 against 1 and keeps index 2. Wanting more than every diameter gives
        // the last index.
        if (out[i].diameter <= diameter) continue;
        if (i > 0 && out[i].diameter - diameter > diameter - out[i - 1].diameter) return static_cast<int>(i - 1);
        return static_cast<int>(i);
    }
    return static_cast<int>(out.size() - 1);
}
