// The tools' reach held to the kernel: random tools (flat, pointed, ball, bull nose, conical and chamfer
// mills) down a column along -Z from z 20 to their tip at z 0 - end, and random solids near them (boxes,
// bars, balls, rings, blocks with a countersunk hole, and each of those with spline faces), seeded. Each
// answer of the check is asked again of the kernel: the tool made as a solid of its outline revolved, shrunk by
// the tolerance, and its distance to the solid (or the one inside the other).
#include <gtest/gtest.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRep_Tool.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax1.hxx>
#include <gp_Circ.hxx>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/api.h"
#include "host/api_reach.h"
#include "host/builder/part_builder.h"
#include "host/geom/occt_impl.h"
#include "host/geom/surface_entities.h"
#include "host/state.h"
#include "platform/ui/driver.h"

namespace {

using namespace host::builder;
using host::Vec3;

constexpr double kTol = 0.025, kTop = -20;

// Numbers from the seed alone, the same with any standard library.
struct DRAW {
    std::mt19937_64 bits{20261107};
    double operator()(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(bits() >> 11) * 0x1.0p-53; }
    int pick(int n) { return static_cast<int>(bits() % static_cast<std::uint64_t>(n)); }
    Vec3 direction() {
        for (;;) {
            const Vec3 v{(*this)(-1, 1), (*this)(-1, 1), (*this)(-1, 1)};
            const double n = std::hypot(v[0], v[1], v[2]);
            if (n > 0.1 && n < 1) return {v[0] / n, v[1] / n, v[2] / n};
        }
    }
};

tool_profile randomTool(DRAW& draw, std::string& what) {
    tp_tool t;
    const double d = draw(3, 12);
    switch (draw.pick(6)) {
    case 0: t.type = 10; what = "flat"; break;
    case 1: t.type = 3; t.angle = draw(90, 140); what = "drill"; break;
    case 2: t.type = 11; t.cornerRadius = d / 2; what = "ball"; break;
    case 3: t.type = 19; t.cornerRadius = draw(0.5, d / 2 - 0.5); what = "bull nose"; break;
    case 4: t.type = 17; t.angle = draw(10, 60); t.fluteLength = draw(3, 12); what = "conical"; break;
    default: t.type = 12; t.angle = draw(30, 60); t.shapeValue = draw(0, d / 2); what = "chamfer"; break;
    }
    t.diameter = t.type == 17 ? d / 2 : d;
    tool_profile p;
    // A conical mill's cone over its whole flutes, as a countersink as deep as they are long takes it.
    EXPECT_EQ(tool_profile_of(&t, &p, t.fluteLength), 1);
    what += " D" + std::to_string(t.diameter);
    return p;
}

// A solid near the column, so that about half of them come into it.
BuiltPart randomSolid(DRAW& draw, double end, std::string& what) {
    const Vec3 at{draw(-7, 7), draw(-7, 7), -draw(kTop - 2, end + 3)};
    BuiltPart part;
    switch (draw.pick(5)) {
    case 0: {
        const Vec3 size{draw(0.5, 6), draw(0.5, 6), draw(0.5, 6)};
        const Vec3 corner{at[0] - size[0] / 2, at[1] - size[1] / 2, at[2] - size[2] / 2};
        part = placedPart(PartBuilder::block(size, corner).build(), at, draw.direction(), draw(0, M_PI));
        what = "box";
        break;
    }
    case 1: part = PartBuilder::bar({at, draw.direction(), draw(0.5, 5), draw(2, 15), 0}).build(); what = "bar"; break;
    case 2: part = ballPart(at, draw(0.5, 8)); what = "ball"; break;
    case 3: {
        const double major = draw(1, 8);
        part = ringPart(at, draw.direction(), major, draw(0.25, std::min(2.0, major - 0.1)));
        what = "ring";
        break;
    }
    default: {
        const double d = draw(1, 3);
        part = placedPart(PartBuilder::block({8, 8, 4}, {at[0] - 4, at[1] - 4, at[2] - 2})
                              .hole(countersunk("c", {at[0], at[1], at[2] + 2}, {0, 0, -1}, d, d + draw(1, 4), draw(60, 120)))
                              .build(),
                          at, draw.direction(), draw(0, M_PI));
        what = "countersunk block";
        break;
    }
    }
    if (draw.pick(4) == 0) {
        part = splinePart(part);
        what = "spline " + what;
    }
    char where[80];
    std::snprintf(where, sizeof where, " at (%.3f, %.3f, %.3f)", at[0], at[1], at[2]);
    what += where;
    return part;
}

// The tool with its tip at t = end, down from kTop, its outline moved in by `shrink` and cut off below t = cut,
// revolved about the column's axis (-Z through the origin); none where nothing of it is left. Its outline only
// widens going up (no shank narrower than its flutes): what it sweeps is itself, then its top's width.
std::optional<TopoDS_Shape> toolSolid(const tool_profile& p, double end, double shrink, double cut) {
    struct PIECE {
        double s0, s1, r0, r1;
        bool corner;
    };
    std::vector<PIECE> pieces;
    double s = 0, r = p.tipRadius;
    for (int i = 0; i < p.count; ++i) {
        pieces.push_back({s, p.pieces[i].height, r, p.pieces[i].radius, p.pieces[i].corner != 0});
        s = p.pieces[i].height;
        r = p.pieces[i].radius;
    }
    pieces.push_back({s, end - kTop, r, r, false});
    const auto radius = [](const PIECE& q, double at) {
        if (q.s1 <= q.s0) return q.r1;
        if (!q.corner) return q.r0 + (q.r1 - q.r0) * (at - q.s0) / (q.s1 - q.s0);
        const double a = q.s1 - q.s0, w = q.s1 - at;
        return q.r0 + std::sqrt(std::max(0.0, a * a - w * w));
    };
    // The lowest height where the outline is wider than the shrink, and below the cut.
    double from = std::max(0.0, end - cut);
    for (const PIECE& q : pieces) {
        if (radius(q, q.s1) <= shrink) {
            from = std::max(from, q.s1);
            continue;
        }
        if (radius(q, q.s0) <= shrink) {
            double lo = q.s0, hi = q.s1;
            for (int i = 0; i < 80; ++i) (radius(q, 0.5 * (lo + hi)) > shrink ? hi : lo) = 0.5 * (lo + hi);
            from = std::max(from, hi);
        }
        break;
    }
    const double top = end - kTop;
    if (!(top - from > 1e-6)) return std::nullopt;
    const auto at = [&](double height, double rho) { return gp_Pnt(rho, 0, height - end); };
    BRepBuilderAPI_MakeWire wire;
    bool started = false;
    for (const PIECE& q : pieces) {
        if (q.s1 <= from || q.s1 <= q.s0) continue;
        const double a = std::max(q.s0, from), b = q.s1;
        if (!started) {
            // From the axis, unless the outline starts on it (a point's or a ball's end).
            if (radius(q, a) - shrink > 1e-9) wire.Add(BRepBuilderAPI_MakeEdge(at(a, 0), at(a, radius(q, a) - shrink)).Edge());
            started = true;
        }
        const gp_Pnt p0 = at(a, radius(q, a) - shrink), p1 = at(b, radius(q, b) - shrink);
        if (!q.corner) {
            wire.Add(BRepBuilderAPI_MakeEdge(p0, p1).Edge());
        } else {
            // The arc about (s1, r0) moved in, the way round that passes outside its chord.
            const gp_Pnt centre = at(q.s1, q.r0 - shrink);
            for (const double sense : {1.0, -1.0}) {
                const TopoDS_Edge edge =
                    BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(centre, gp_Dir(0, sense, 0)), q.s1 - q.s0), p0, p1).Edge();
                const BRepAdaptor_Curve curve(edge);
                const gp_Pnt middle = curve.Value(0.5 * (curve.FirstParameter() + curve.LastParameter()));
                if (middle.X() > 0.5 * (p0.X() + p1.X()) && curve.LastParameter() - curve.FirstParameter() < M_PI) {
                    wire.Add(edge);
                    break;
                }
            }
        }
    }
    wire.Add(BRepBuilderAPI_MakeEdge(at(top, radius(pieces.back(), top) - shrink), at(top, 0)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(at(top, 0), at(from, 0)).Edge());
    return BRepPrimAPI_MakeRevol(BRepBuilderAPI_MakeFace(wire.Wire(), true).Face(), gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, -1)))
        .Shape();
}

// Whether the tool and the solid share material: their boundaries meet, or one holds a point of the other. The
// kernel's distance misses a sliver between a spline and the tool now and then: where material is expected, the
// common of the two is asked where the distance says they are apart.
bool shares(const std::optional<TopoDS_Shape>& tool, const TopoDS_Shape& solid, bool expected) {
    if (!tool) return false;
    BRepExtrema_DistShapeShape distance(*tool, solid);
    if (distance.IsDone() && distance.Value() < 1e-7) return true;
    const auto inside = [](const TopoDS_Shape& in, const TopoDS_Shape& of) {
        TopExp_Explorer vertex(of, TopAbs_VERTEX);
        if (!vertex.More()) return false;
        BRepClass3d_SolidClassifier classifier(in, BRep_Tool::Pnt(TopoDS::Vertex(vertex.Current())), 1e-7);
        return classifier.State() == TopAbs_IN;
    };
    if (inside(*tool, solid) || inside(solid, *tool)) return true;
    if (!expected) return false;
    BRepAlgoAPI_Common common(*tool, solid);
    if (!common.IsDone()) return false;
    GProp_GProps props;
    BRepGProp::VolumeProperties(common.Shape(), props);
    return props.Mass() > 1e-12;
}

// The tool's greatest radius.
double widest(const tool_profile& p) {
    double r = p.tipRadius;
    for (int i = 0; i < p.count; ++i) r = std::max(r, p.pieces[i].radius);
    return r;
}

// Whether the solid lies beyond the tool's widest (`radius`) about the axis by the boxes of its faces.
bool beyond(const BuiltPart& part, double radius) {
    for (const host::FaceGeom& f : part.solid.faces()) {
        const host::Box3 b = f.boundingBox();
        const double x = std::max({b.min[0], -b.max[0], 0.0}), y = std::max({b.min[1], -b.max[1], 0.0});
        if (std::hypot(x, y) < radius) return false;
    }
    return true;
}

// Tools and solids by the thousand: where the check finds material, the tool a quarter of the tolerance wider holds
// the solid within a quarter of it below, and a quarter narrower holds none of it a quarter above; where it finds
// none, that narrower tool holds none. A quarter of the tolerance is how near the check finds where a face
// first comes in.
TEST(ToolReachCross, EveryAnswerIsTheKernels) {
    // The kernel's answers take some 6 ms a case; the sanitizers look for faults of memory, which a few hundred
    // cases meet as well.
#ifdef FX_SANITIZED
    constexpr int kCases = 200;
#else
    constexpr int kCases = 2000;
#endif
    DRAW draw;
    int met = 0;
    std::vector<std::string> disagreements;
    for (int n = 0; n < kCases; ++n) {
        std::string tool, other;
        const double end = draw(5, 15);
        const tool_profile profile = randomTool(draw, tool);
        const BuiltPart solid = randomSolid(draw, end, other);
        ASSERT_TRUE(solid.ok()) << other << ": " << solid.error;
        plat::driver().reset();
        host::newPart();
        host::storeSolidEntity(solid.solid, 3, 1, "solid");
        tool_column column;
        column.top = kTop;
        column.bottom = end;
        column.profile = profile;
        column.tolerance = kTol;
        reach_solids* solids = reach_solids_make();
        column_hit hit;
        const bool found = reach_first_material(solids, &column, &hit) == 1;
        reach_solids_free(solids);
        const TopoDS_Shape& shape = host::occtShape(solid.solid);
        const double wider = 0.75 * kTol, narrower = 1.25 * kTol, later = 0.25 * kTol;
        std::string wrong;
        try {
            if (found) {
                ++met;
                if (!shares(toolSolid(profile, end, wider, hit.at + kTol), shape, true)) wrong = "no material where told";
                else if (shares(toolSolid(profile, end, narrower, hit.at - later), shape, false))
                    wrong = "material above where told";
            } else if (!beyond(solid, widest(profile)) && shares(toolSolid(profile, end, narrower, 1e9), shape, false)) {
                wrong = "material where none was found";
            }
        } catch (const Standard_Failure& failure) {
            wrong = std::string("the kernel failed: ") + failure.GetMessageString();
        }
        if (!wrong.empty())
            disagreements.push_back("case " + std::to_string(n) + ", " + tool + " to " + std::to_string(end) + ", " +
                                    other + (found ? ", told at " + std::to_string(hit.at) : "") + ": " + wrong);
    }
    EXPECT_TRUE(disagreements.empty()) << disagreements.size() << " disagreements, the first:\n"
                                       << (disagreements.empty() ? "" : disagreements.front());
    // Both answers are tried often.
    EXPECT_GT(met, kCases / 5);
    EXPECT_LT(met, kCases * 4 / 5);
}

}  // namespace
