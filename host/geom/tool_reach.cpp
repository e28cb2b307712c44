// The material a tool's column holds (host/api_reach.h, reach_first_material). Notation: O the axis point, d
// the unit axis pointing the way the tool goes down, t = (P - O).d along it, r(t) the column's radius at t
// (the full radius down to `bottom`, then the point's cone), tol the column's tolerance, stop the end less
// the point's part taken and tol. Material lies in the column where a boundary face passes at t in
// (top, stop) nearer the axis than r(t) - tol.
// Faces are picked from a box tree of each solid; the faces a hole's tools meet most (planes across the
// axis, and cylinders, cones, tori and spheres about it or beside it) are decided in closed form, planes,
// cylinders and cones beside it or slanted by their edges and the points where they come nearest the
// axis, the rest by a search of their surfaces' Bezier pieces within their trims for where they first come
// in (host/geom/face_box.h, piecesFirst), and what that leaves undecided by the kernel's distance to the
// column made as a solid.
#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRep_Tool.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <Bnd_Box.hxx>
#include <ElCLib.hxx>
#include <ElSLib.hxx>
#include <Extrema_ExtElCS.hxx>
#include <Extrema_ExtPElC.hxx>
#include <Extrema_POnSurf.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <IntAna_QuadQuadGeo.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <iterator>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "host/api.h"
#include "host/api_reach.h"
#include "host/db/database.h"
#include "host/geom/face_box.h"
#include "host/geom/tool_reach.h"
#include "host/geom/occt_impl.h"

using host::Box3;
using host::FaceGeom;
using host::Vec3;

// Answers kept for the standing solids, beyond which they are forgotten: some 16 MB.
constexpr std::size_t kAnswersKept = 100000;

namespace {

// A tree of boxes, split at the median of the longest side of their centres; `order` lists the boxes by
// leaf.
struct BOX_TREE {
    struct NODE {
        Box3 box;
        int first = 0, count = 0;    // a leaf's boxes in order[first, first + count)
        int left = -1, right = -1;
    };
    std::vector<NODE> nodes;
    std::vector<int> order;

    static Box3 join(const Box3& a, const Box3& b) {
        Box3 j;
        for (int i = 0; i < 3; ++i) {
            j.min[i] = std::min(a.min[i], b.min[i]);
            j.max[i] = std::max(a.max[i], b.max[i]);
        }
        return j;
    }
    static bool meets(const Box3& a, const Box3& b) {
        for (int i = 0; i < 3; ++i)
            if (a.max[i] < b.min[i] || b.max[i] < a.min[i]) return false;
        return true;
    }

    void build(const std::vector<Box3>& boxes) {
        nodes.clear();
        order.resize(boxes.size());
        std::iota(order.begin(), order.end(), 0);
        if (!boxes.empty()) split(boxes, 0, static_cast<int>(boxes.size()));
    }
    int split(const std::vector<Box3>& boxes, int first, int end) {
        const int at = static_cast<int>(nodes.size());
        nodes.push_back({});
        Box3 box = boxes[static_cast<std::size_t>(order[static_cast<std::size_t>(first)])];
        for (int i = first + 1; i < end; ++i) box = join(box, boxes[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])]);
        nodes[static_cast<std::size_t>(at)].box = box;
        if (end - first <= 4) {
            nodes[static_cast<std::size_t>(at)].first = first;
            nodes[static_cast<std::size_t>(at)].count = end - first;
            return at;
        }
        int axis = 0;
        for (int i = 1; i < 3; ++i)
            if (box.max[i] - box.min[i] > box.max[axis] - box.min[axis]) axis = i;
        const auto centre = [&](int k) {
            const Box3& b = boxes[static_cast<std::size_t>(k)];
            return b.min[static_cast<std::size_t>(axis)] + b.max[static_cast<std::size_t>(axis)];
        };
        const int middle = first + (end - first) / 2;
        std::nth_element(order.begin() + first, order.begin() + middle, order.begin() + end,
                         [&](int a, int b) { return centre(a) < centre(b); });
        const int left = split(boxes, first, middle);
        const int right = split(boxes, middle, end);
        nodes[static_cast<std::size_t>(at)].left = left;
        nodes[static_cast<std::size_t>(at)].right = right;
        return at;
    }
    // The boxes that meet `query`, in no set order.
    template <class F>
    void visit(const Box3& query, F&& take) const {
        if (nodes.empty()) return;
        int stack[128];
        int depth = 0;
        stack[depth++] = 0;
        while (depth > 0) {
            const NODE& n = nodes[static_cast<std::size_t>(stack[--depth])];
            if (!meets(n.box, query)) continue;
            if (n.left < 0) {
                for (int i = n.first; i < n.first + n.count; ++i) take(order[static_cast<std::size_t>(i)]);
            } else if (depth + 2 <= 128) {
                stack[depth++] = n.left;
                stack[depth++] = n.right;
            }
        }
    }
};

// A face's edges and their boxes, read the first time a plane across a column asks for them.
struct EDGES {
    std::vector<TopoDS_Edge> edges;
    std::vector<Box3> boxes;
    BOX_TREE tree;
    // Each edge as a polyline within `deflection` of it, made the first time a column asks (empty until then,
    // and when the kernel could not make one).
    struct POLYLINE {
        bool made = false;
        double deflection = 0;
        std::vector<gp_Pnt> points;
    };
    std::vector<POLYLINE> polylines;
};

struct SOLID {
    std::int32_t number = 0;
    std::uint32_t id = 0;
    host::SolidGeom geom;
    Box3 box;
    std::vector<Box3> boxes;   // of faces(), in its order
    BOX_TREE tree;
    // The kernel's classifier of points, loaded with the solid the first time a column needs it: loading
    // costs far more than a point.
    mutable std::shared_ptr<BRepClass3d_SolidClassifier> classifier;
    // Each face's edges by a key an edge shared by two faces gives both, sorted, taken the first time a column's
    // walls ask whether the face meets one of them.
    mutable std::unordered_map<int, std::vector<std::size_t>> edgeKeys;

    const std::vector<std::size_t>& keysOf(int face) const {
        const auto [known, asked] = edgeKeys.try_emplace(face);
        std::vector<std::size_t>& keys = known->second;
        if (!asked || face < 0 || static_cast<std::size_t>(face) >= geom.faces().size()) return keys;
        for (TopExp_Explorer e(host::occtFace(geom.faces()[static_cast<std::size_t>(face)]), TopAbs_EDGE); e.More();
             e.Next())
            keys.push_back(reinterpret_cast<std::uintptr_t>(e.Current().TShape().get()) ^
                           (static_cast<std::size_t>(e.Current().Location().HashCode(1 << 30)) << 1));
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        return keys;
    }
    // Whether two faces meet along an edge: their boxes touch, and they share one.
    bool meet(int a, int b) const {
        if (a < 0 || b < 0 || static_cast<std::size_t>(std::max(a, b)) >= boxes.size() ||
            !BOX_TREE::meets(boxes[static_cast<std::size_t>(a)], boxes[static_cast<std::size_t>(b)]))
            return false;
        const std::vector<std::size_t>&ka = keysOf(a), &kb = keysOf(b);
        const std::vector<std::size_t>& few = ka.size() < kb.size() ? ka : kb;
        const std::vector<std::size_t>& many = ka.size() < kb.size() ? kb : ka;
        return std::any_of(few.begin(), few.end(),
                           [&](std::size_t k) { return std::binary_search(many.begin(), many.end(), k); });
    }
};

// Where the column narrows below its full radius, down to its end: spans of t, each with the tool's radius
// there (before the tolerance) as a line, rho(t) = rho0 + slope (t - t0), or a corner's arc about (tc, rc)
// of radius a, rho(t) = rc + sqrt(a^2 - (t - tc)^2). The radius never grows going down.
struct SPAN {
    double t0 = 0, t1 = 0;
    bool arc = false;
    double rho0 = 0, slope = 0;
    double tc = 0, rc = 0, a = 0;

    double radius(double t) const {
        if (!arc) return rho0 + slope * (t - t0);
        const double h = t - tc;
        return rc + std::sqrt(std::max(0.0, a * a - h * h));
    }
};

struct COLUMN {
    gp_Pnt O;
    gp_Dir d;
    double top = 0, bottom = 0, end = 0, r = 0, tol = 0;
    double stop = 0;   // where material stops counting: end less the part taken and the tolerance
    // The spans from bottom to end (none: the column ends flat at its full radius), owned by the question.
    const SPAN* spans = nullptr;
    int spanCount = 0;

    bool narrows() const { return spanCount > 0; }
    double tOf(const gp_Pnt& p) const { return gp_Vec(O, p).Dot(gp_Vec(d)); }
    gp_Pnt at(double t) const { return O.Translated(gp_Vec(d) * t); }
    double axisDistance(const gp_Pnt& p) const {
        const gp_Vec v(O, p);
        return (v - gp_Vec(d) * v.Dot(gp_Vec(d))).Magnitude();
    }
    // The tool's radius at t, and the radius inside which material counts there.
    double radiusAt(double t) const {
        if (t <= bottom) return r;
        for (int i = 0; i < spanCount; ++i)
            if (t <= spans[i].t1) return spans[i].radius(t);
        return 0;
    }
    double reach(double t) const { return radiusAt(t) - tol; }
    bool inLength(double t) const { return t > top && t < stop; }
};

Box3 toBox(const Bnd_Box& b) {
    Box3 box;
    if (b.IsVoid()) return box;
    b.Get(box.min[0], box.min[1], box.min[2], box.max[0], box.max[1], box.max[2]);
    return box;
}

// The least and greatest t of the box's corners.
// The least and greatest (P - O).dir over the box's corners; along the axis, its span of t.
std::pair<double, double> boxExtent(const COLUMN& c, const Box3& b, const gp_Dir& dir) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (int k = 0; k < 8; ++k) {
        const gp_Pnt p((k & 1) ? b.max[0] : b.min[0], (k & 2) ? b.max[1] : b.min[1], (k & 4) ? b.max[2] : b.min[2]);
        const double t = gp_Vec(c.O, p).Dot(gp_Vec(dir));
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    }
    return {lo, hi};
}
std::pair<double, double> boxSpan(const COLUMN& c, const Box3& b) { return boxExtent(c, b, c.d); }

// The face's own least and greatest (P - O).dir, where the host knows them.
bool faceExtent(const COLUMN& c, const FaceGeom& face, const gp_Dir& dir, double& lo, double& hi) {
    const Vec3 v{dir.X(), dir.Y(), dir.Z()};
    if (!face.extentAlong(v, lo, hi)) return false;
    const double o = c.O.X() * v[0] + c.O.Y() * v[1] + c.O.Z() * v[2];
    lo -= o;
    hi -= o;
    return true;
}

// Whether a shape keeps clear of the column by its extents (`extent(dir, lo, hi)`, false where unknown):
// beyond its span along the axis, or, seen along the axis, wholly beyond one of eight lines about the axis
// at the column's reach over that span.
template <class EXTENT>
bool clearByExtents(const COLUMN& c, EXTENT&& extent) {
    double lo = 0, hi = 0;
    double reach = c.r - c.tol;
    if (extent(c.d, lo, hi)) {
        if (hi <= c.top || lo >= c.stop) return true;
        // The column only narrows going down: over the shape's span no wider than where the span begins. A
        // neighbouring hole's wall beside a conical mill's cone is clear of it by this alone.
        reach = c.reach(std::max(lo, c.top));
    }
    const gp_Dir x = gp_Ax2(c.O, c.d).XDirection(), y = gp_Ax2(c.O, c.d).YDirection();
    for (int k = 0; k < 8; ++k) {
        const double a = k * M_PI / 8;
        const gp_Dir across(gp_Vec(x) * std::cos(a) + gp_Vec(y) * std::sin(a));
        if (extent(across, lo, hi) && (lo >= reach || hi <= -reach)) return true;
    }
    return false;
}

bool parallel(const gp_Dir& a, const gp_Dir& b) { return std::fabs(a.Dot(b)) > 1 - 1e-12; }

// The distance of p from the edge: lines and circles in closed form, any other curve by the kernel.
double edgeDistance(const TopoDS_Edge& edge, const gp_Pnt& p) {
    const BRepAdaptor_Curve curve(edge);
    const double f = curve.FirstParameter(), l = curve.LastParameter();
    switch (curve.GetType()) {
    case GeomAbs_Line: {
        const gp_Pnt a = curve.Value(f), b = curve.Value(l);
        const gp_Vec ab(a, b), ap(a, p);
        const double len = ab.SquareMagnitude();
        const double s = len > 0 ? std::clamp(ap.Dot(ab) / len, 0.0, 1.0) : 0.0;
        return p.Distance(a.Translated(ab * s));
    }
    case GeomAbs_Circle: {
        const gp_Circ circle = curve.Circle();
        double u = ElCLib::Parameter(circle, p);
        while (u < f) u += 2 * M_PI;
        if (u <= l) return p.Distance(ElCLib::Value(u, circle));
        return std::min(p.Distance(curve.Value(f)), p.Distance(curve.Value(l)));
    }
    default: break;
    }
    BRepExtrema_DistShapeShape distance(BRepBuilderAPI_MakeVertex(p).Vertex(), edge);
    return distance.IsDone() ? distance.Value() : 0;
}

}  // namespace

// The solids with what the questions learn of them: their faces' edges, and each column's answer, which
// holds while the same solids stand (Execute and "Create operations" ask the same columns).
struct REACH_STATE {
    std::vector<SOLID> solids;
    std::unordered_map<const FaceGeom::Impl*, EDGES> edges;
    std::map<std::vector<double>, std::optional<column_hit>> answers;
    // Each face's Bezier pieces, made the first time the closed forms leave it undecided (null: none).
    std::unordered_map<const FaceGeom::Impl*, std::shared_ptr<const host::FacePieces>> pieces;
    // What a face's surface shows a line: where the line passes through the face, and the surface's points
    // nearest the line (unset: a line of the surface runs along it). Every column down one axis, of each
    // tool of a hole and each slab of a point, asks the same; a cone's takes a search.
    struct ON_AXIS {
        std::vector<gp_Pnt> through;
        std::optional<std::vector<gp_Pnt>> nearest;
    };
    std::map<std::pair<const FaceGeom::Impl*, std::array<double, 6>>, ON_AXIS> onAxis;

    const host::FacePieces* piecesOf(const FaceGeom& face) {
        auto [it, made] = pieces.try_emplace(face.impl().get());
        if (made) it->second = host::facePieces(face.impl()->face, face.impl()->range);
        return it->second.get();
    }

    EDGES& edgesOf(const FaceGeom& face) {
        auto [it, made] = edges.try_emplace(face.impl().get());
        if (made) {
            for (TopExp_Explorer e(host::occtFace(face), TopAbs_EDGE); e.More(); e.Next()) {
                const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
                Bnd_Box b;
                BRepBndLib::Add(edge, b);
                it->second.edges.push_back(edge);
                it->second.boxes.push_back(toBox(b));
            }
            it->second.tree.build(it->second.boxes);
            it->second.polylines.resize(it->second.edges.size());
        }
        return it->second;
    }
};

namespace {

// A span's reach (its radius less the tolerance) turned about the axis from t0 to t1, where it is above 0 all
// along: a cylinder, a cone, or a corner's arc revolved.
TopoDS_Shape spanSolid(const COLUMN& c, const SPAN& s, double t0, double t1) {
    const double r0 = s.radius(t0) - c.tol, r1 = std::max(0.0, s.radius(t1) - c.tol);
    if (!s.arc)
        return r0 == r1 ? BRepPrimAPI_MakeCylinder(gp_Ax2(c.at(t0), c.d), r0, t1 - t0).Shape()
                        : BRepPrimAPI_MakeCone(gp_Ax2(c.at(t0), c.d), r0, r1, t1 - t0).Shape();
    const gp_Ax2 frame(c.O, c.d);
    const gp_Vec x(frame.XDirection());
    const auto onPlane = [&](double t, double rho) { return c.at(t).Translated(x * rho); };
    // Turning from the side (x) towards the end (d): clockwise about y = d ^ x.
    const gp_Circ circle(gp_Ax2(onPlane(s.tc, s.rc - c.tol), frame.YDirection().Reversed()), s.a);
    BRepBuilderAPI_MakeWire wire;
    wire.Add(BRepBuilderAPI_MakeEdge(circle, onPlane(t0, r0), onPlane(t1, r1)).Edge());
    if (r1 > 0) wire.Add(BRepBuilderAPI_MakeEdge(onPlane(t1, r1), c.at(t1)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(c.at(t1), c.at(t0)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(c.at(t0), onPlane(t0, r0)).Edge());
    return BRepPrimAPI_MakeRevol(BRepBuilderAPI_MakeFace(wire.Wire(), true).Face(), gp_Ax1(c.O, c.d)).Shape();
}

// The column as solids shrunk by its tolerance, top down, made the first time a face needs the kernel.
struct COLUMN_SOLIDS {
    std::vector<TopoDS_Shape> shapes;
    bool made = false;

    const std::vector<TopoDS_Shape>& of(const COLUMN& c) {
        if (made) return shapes;
        made = true;
        const double r = c.r - c.tol;
        const double flatEnd = std::min(c.bottom, c.stop);
        if (r > 0 && flatEnd > c.top)
            shapes.push_back(BRepPrimAPI_MakeCylinder(gp_Ax2(c.at(c.top), c.d), r, flatEnd - c.top).Shape());
        for (int i = 0; i < c.spanCount; ++i) {
            const SPAN& s = c.spans[i];
            const double t0 = std::max(s.t0, c.top);
            double t1 = std::min(s.t1, c.stop);
            if (!(t1 > t0) || !(s.radius(t0) > c.tol)) continue;
            // Where the reach runs out within the span, its end: the radius falls all along it.
            if (!(s.radius(t1) > c.tol)) {
                double lo = t0, hi = t1;
                for (int k = 0; k < 60; ++k) (s.radius(0.5 * (lo + hi)) > c.tol ? lo : hi) = 0.5 * (lo + hi);
                t1 = hi;
            }
            shapes.push_back(spanSolid(c, s, t0, t1));
        }
        return shapes;
    }
};

std::atomic<bool> g_kernelFails{false};
std::atomic<std::size_t> g_kernelAsks{0};

// Throws where the kernel cannot tell: an answer it did not reach is no clearance.
std::optional<double> byKernel(const TopoDS_Face& face, const COLUMN& c, COLUMN_SOLIDS& solids) {
    ++g_kernelAsks;
    if (g_kernelFails) throw Standard_Failure("the distance fails");
    std::optional<double> first;
    for (const TopoDS_Shape& s : solids.of(c)) {
        BRepExtrema_DistShapeShape distance(face, s);
        if (!distance.IsDone()) throw Standard_Failure("the distance is not done");
        if (distance.Value() > 1e-7) continue;
        for (int i = 1; i <= distance.NbSolution(); ++i) {
            const double t = std::clamp(c.tOf(distance.PointOnShape1(i)), c.top, c.end);
            if (!first || t < *first) first = t;
        }
        // The point's cone lies below the column above it: material met above is met first.
        if (first) break;
    }
    return first;
}

// Where the face first comes into the column, which the kernel's distance says it enters at `met` (a point of
// the contact it found, not the first): the column cut shorter, halving its length above met while the face
// still comes in, to a quarter of the tolerance. What the kernel cannot tell keeps the depth known.
double kernelFirst(const TopoDS_Face& face, const COLUMN& c, double met) {
    const double precision = std::max(1e-9, 0.25 * c.tol);
    double lo = c.top, hi = std::min(met, c.stop);
    try {
        while (hi - lo > precision) {
            COLUMN cut = c;
            cut.stop = 0.5 * (lo + hi);
            COLUMN_SOLIDS shapes;
            if (const std::optional<double> t = byKernel(face, cut, shapes)) hi = std::min(*t, cut.stop);
            else lo = cut.stop;
        }
    } catch (const Standard_Failure&) {
    }
    return hi;
}

// A surface whose radius about the column's axis is R(t) = r0 + slope (t - t0) over the face's span [lo, hi]:
// where it comes inside the column's reach, first. Between the column's knots (and the surface's apex) the gap
// between them is linear, or convex along a corner's arc, which bulges out: its first fall below 0 is found
// exactly, interval by interval, each with its own span's radius up to its ends.
std::optional<double> aboutAxis(const COLUMN& c, double lo, double hi, double r0, double t0, double slope) {
    const double a = std::max(lo, c.top), b = std::min(hi, c.stop);
    if (!(a < b)) return std::nullopt;
    std::vector<double> at{a, b};
    if (c.bottom > a && c.bottom < b) at.push_back(c.bottom);
    for (int i = 0; i < c.spanCount; ++i)
        if (c.spans[i].t1 > a && c.spans[i].t1 < b) at.push_back(c.spans[i].t1);
    if (slope != 0)
        if (const double apex = t0 - r0 / slope; apex > a && apex < b) at.push_back(apex);
    std::sort(at.begin(), at.end());
    for (std::size_t i = 1; i < at.size(); ++i) {
        const double u = at[i - 1], v = at[i];
        if (!(v > u)) continue;
        const double middle = 0.5 * (u + v);
        const SPAN* span = nullptr;
        for (int k = 0; k < c.spanCount && middle > c.bottom; ++k)
            if (middle <= c.spans[k].t1) {
                span = &c.spans[k];
                break;
            }
        const auto gap = [&](double t) {
            return std::fabs(r0 + slope * (t - t0)) - ((span ? span->radius(t) : c.r) - c.tol);
        };
        const double g0 = gap(u);
        if (g0 < 0) return u;
        double least = v;
        if (span && span->arc) {
            double p = u, q = v;
            const double k = (std::sqrt(5.0) - 1) / 2;
            for (int step = 0; step < 100; ++step) {
                const double m1 = q - k * (q - p), m2 = p + k * (q - p);
                if (gap(m1) < gap(m2)) q = m2;
                else p = m1;
            }
            least = 0.5 * (p + q);
        }
        const double g1 = gap(least);
        if (!(g1 < 0)) continue;
        if (!span || !span->arc) return u + (least - u) * g0 / (g0 - g1);
        double p = u, q = least;
        for (int step = 0; step < 100; ++step) {
            const double m = 0.5 * (p + q);
            if (gap(m) < 0) q = m;
            else p = m;
        }
        return q;
    }
    return std::nullopt;
}

// The span of t over the face, from the face itself where the host knows it, else from its box.
std::pair<double, double> faceSpan(const COLUMN& c, const FaceGeom& face, const Box3& box) {
    double least = 0, most = 0;
    if (faceExtent(c, face, c.d, least, most)) return {least, most};
    return boxSpan(c, box);
}

// Whether the face keeps clear of the column by its own extents, tighter than its box across a slanted axis.
// Cheap beside the kernel's distance, which most faces near a column need not ask.
bool keepsClear(const COLUMN& c, const FaceGeom& face) {
    return clearByExtents(c, [&](const gp_Dir& dir, double& lo, double& hi) { return faceExtent(c, face, dir, lo, hi); });
}

std::optional<double> planeAcross(REACH_STATE& all, const FaceGeom& face, const gp_Pln& plane, const COLUMN& c) {
    const double t = c.tOf(plane.Location());
    if (!c.inLength(t)) return std::nullopt;
    const double reach = c.reach(t);
    if (reach <= 0) return std::nullopt;
    const gp_Pnt a = c.at(t);
    if (!face.intersectLine({a.X(), a.Y(), a.Z()}, {c.d.X(), c.d.Y(), c.d.Z()}).empty()) return t;
    const EDGES& edges = all.edgesOf(face);
    const Box3 near{{a.X() - reach, a.Y() - reach, a.Z() - reach}, {a.X() + reach, a.Y() + reach, a.Z() + reach}};
    bool inside = false;
    edges.tree.visit(near, [&](int k) {
        if (!inside && edgeDistance(edges.edges[static_cast<std::size_t>(k)], a) < reach) inside = true;
    });
    return inside ? std::optional<double>(t) : std::nullopt;
}

// Whether the hull of the points keeps out of the column: beyond its span along the axis, or, seen along the
// axis, the hull of the points as they are seen no nearer the axis than the reach at their least t.
bool hullClear(const COLUMN& c, const std::vector<Vec3>& points) {
    const gp_Ax2 frame(c.O, c.d);
    const gp_XYZ o = c.O.XYZ(), d = c.d.XYZ(), x = frame.XDirection().XYZ(), y = frame.YDirection().XYZ();
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    // Kept between calls: a search asks this of every piece it cuts.
    thread_local std::vector<std::array<double, 2>> seen, hull;
    seen.clear();
    for (const Vec3& p : points) {
        const gp_XYZ v = gp_XYZ(p[0], p[1], p[2]) - o;
        const double t = v.Dot(d);
        lo = std::min(lo, t);
        hi = std::max(hi, t);
        seen.push_back({v.Dot(x), v.Dot(y)});
    }
    if (hi <= c.top || lo >= c.stop) return true;
    // The hull seen along the axis, counter-clockwise (Andrew's monotone chain).
    std::sort(seen.begin(), seen.end());
    const auto turn = [](const std::array<double, 2>& a, const std::array<double, 2>& b, const std::array<double, 2>& q) {
        return (b[0] - a[0]) * (q[1] - a[1]) - (b[1] - a[1]) * (q[0] - a[0]);
    };
    hull.resize(2 * seen.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        while (n >= 2 && turn(hull[n - 2], hull[n - 1], seen[i]) <= 0) --n;
        hull[n++] = seen[i];
    }
    for (std::size_t i = seen.size() - 1, lower = n + 1; i-- > 0;) {
        while (n >= lower && turn(hull[n - 2], hull[n - 1], seen[i]) <= 0) --n;
        hull[n++] = seen[i];
    }
    if (n > 1) --n;   // the first point closes the chain
    // No deeper than its least t, the column is no wider than its reach there.
    const double reach = c.reach(std::max(lo, c.top));
    const std::array<double, 2> axis{0, 0};
    bool inside = n >= 3;
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = hull[i];
        const auto& b = hull[(i + 1) % n];
        if (turn(a, b, axis) < 0) inside = false;
        const double ex = b[0] - a[0], ey = b[1] - a[1], len = ex * ex + ey * ey;
        const double s = len > 0 ? std::clamp(-(a[0] * ex + a[1] * ey) / len, 0.0, 1.0) : 0.0;
        nearest = std::min(nearest, std::hypot(a[0] + s * ex, a[1] + s * ey));
    }
    return !inside && nearest >= reach;
}

// Whether every point of the box keeps out of the column, by its corners.
bool boxClear(const COLUMN& c, const Box3& b) {
    return clearByExtents(c, [&](const gp_Dir& dir, double& lo, double& hi) {
        std::tie(lo, hi) = boxExtent(c, b, dir);
        return true;
    });
}

// Whether the segment keeps at the column's full reach or beyond from its axis where it lies along it.
bool segmentClear(const COLUMN& c, const gp_Pnt& a, const gp_Pnt& b) {
    const double ta = c.tOf(a), tb = c.tOf(b);
    double s0 = 0, s1 = 1;   // the segment's part between top and stop
    if (std::fabs(tb - ta) > 1e-15) {
        const double u = (c.top - ta) / (tb - ta), w = (c.stop - ta) / (tb - ta);
        s0 = std::max(0.0, std::min(u, w));
        s1 = std::min(1.0, std::max(u, w));
        if (s0 >= s1) return true;
    } else if (ta <= c.top || ta >= c.stop) {
        return true;
    }
    // The distance from the axis across it, p + s q, is least at s = -p.q / q.q.
    const gp_Vec d(c.d), va(c.O, a), vb(c.O, b);
    const gp_Vec p = va - d * va.Dot(d), q = (vb - d * vb.Dot(d)) - p;
    const double qq = q.SquareMagnitude();
    const double s = qq > 0 ? std::clamp(-p.Dot(q) / qq, s0, s1) : s0;
    return (p + q * s).Magnitude() >= c.r - c.tol;
}

// The edge as a polyline that keeps within a ten-thousandth of its box's size of it: a far finer margin
// than a column's tolerance.
const EDGES::POLYLINE& polylineOf(EDGES::POLYLINE& line, const TopoDS_Edge& edge, const Box3& box) {
    if (line.made) return line;
    line.made = true;
    line.deflection = std::max(1e-6, 1e-4 * std::hypot(box.max[0] - box.min[0], box.max[1] - box.min[1],
                                                       box.max[2] - box.min[2]));
    try {
        const BRepAdaptor_Curve curve(edge);
        const GCPnts_QuasiUniformDeflection points(curve, line.deflection);
        if (points.IsDone())
            for (int i = 1; i <= points.NbPoints(); ++i) line.points.push_back(points.Value(i));
    } catch (const Standard_Failure&) {
        line.points.clear();
    }
    return line;
}

// Whether the edge keeps out of the column's full cylinder: by its box, as a segment of line, as lying on a
// cylinder about the axis at the reach or more (the wall of the hole that cut the face back to it), or as a
// polyline close to it whose segments keep out by more than its deflection.
bool edgeClear(const COLUMN& c, const TopoDS_Edge& edge, const Box3& box, EDGES::POLYLINE& line) {
    if (boxClear(c, box)) return true;
    const BRepAdaptor_Curve curve(edge);
    if (curve.GetType() == GeomAbs_Line)
        return segmentClear(c, curve.Value(curve.FirstParameter()), curve.Value(curve.LastParameter()));
    const double reach = c.r - c.tol + BRep_Tool::Tolerance(edge);
    Handle(Geom2d_Curve) onSurface;
    Handle(Geom_Surface) surface;
    TopLoc_Location location;
    double first = 0, last = 0;
    for (int i = 1;; ++i) {
        BRep_Tool::CurveOnSurface(edge, onSurface, surface, location, first, last, i);
        if (onSurface.IsNull() || surface.IsNull()) break;
        const GeomAdaptor_Surface adaptor(surface);
        if (adaptor.GetType() != GeomAbs_Cylinder) continue;
        gp_Cylinder wall = adaptor.Cylinder();
        if (!location.IsIdentity()) wall.Transform(location.Transformation());
        if (parallel(wall.Axis().Direction(), c.d) && c.axisDistance(wall.Location()) <= c.tol * 1e-3 &&
            wall.Radius() >= reach)
            return true;
    }
    const EDGES::POLYLINE& polyline = polylineOf(line, edge, box);
    if (polyline.points.size() < 2) return false;
    // The edge lies within the deflection and its own tolerance of the polyline.
    const double margin = polyline.deflection + BRep_Tool::Tolerance(edge);
    COLUMN wider = c;
    wider.tol -= margin;
    wider.top -= margin;
    wider.stop += margin;
    for (std::size_t i = 1; i < polyline.points.size(); ++i)
        if (!segmentClear(wider, polyline.points[i - 1], polyline.points[i])) return false;
    return true;
}

// The points of the section of a plane, cylinder or cone by the plane across the axis at t that lie nearest the
// axis or farthest from it along the section; false when the section is of no kind reckoned here.
template <class QUADRIC>
bool sectionExtremes(const COLUMN& c, double t, const QUADRIC& quadric, std::vector<gp_Pnt>& points) {
    const gp_Pnt centre = c.at(t);
    const IntAna_QuadQuadGeo section(gp_Pln(centre, c.d), quadric, 1e-12, 1e-9);
    if (!section.IsDone()) return false;
    const auto add = [&](const Extrema_ExtPElC& extremes) {
        if (!extremes.IsDone()) return false;
        for (int i = 1; i <= extremes.NbExt(); ++i) points.push_back(extremes.Point(i).Value());
        return true;
    };
    const double far = 1e100;
    if (section.TypeInter() == IntAna_Empty) return true;
    for (int i = 1; i <= section.NbSolutions(); ++i) {
        bool done = false;
        switch (section.TypeInter()) {
        case IntAna_Point: points.push_back(section.Point(i)); done = true; break;
        case IntAna_Line: done = add(Extrema_ExtPElC(centre, section.Line(i), 1e-12, -far, far)); break;
        case IntAna_Circle: done = add(Extrema_ExtPElC(centre, section.Circle(i), 1e-12, 0, 2 * M_PI)); break;
        case IntAna_Ellipse: done = add(Extrema_ExtPElC(centre, section.Ellipse(i), 1e-12, 0, 2 * M_PI)); break;
        case IntAna_Parabola: done = add(Extrema_ExtPElC(centre, section.Parabola(i), 1e-12, -far, far)); break;
        case IntAna_Hyperbola: done = add(Extrema_ExtPElC(centre, section.Hyperbola(i), 1e-12, -far, far)); break;
        default: break;
        }
        if (!done) return false;
    }
    return true;
}

// Whether the surface runs along the axis, with its point nearest the axis halfway down the column's full
// reach: a plane the axis is parallel to, a cylinder beside it and parallel.
gp_Pnt halfway(const COLUMN& c) { return c.at(0.5 * (c.top + std::min(c.bottom, c.stop))); }
bool alongAxis(const COLUMN& c, const gp_Pln& plane, gp_Pnt& nearest) {
    const gp_Vec n(plane.Axis().Direction());
    if (std::fabs(n.Dot(gp_Vec(c.d))) >= 1e-12) return false;
    const gp_Pnt centre = halfway(c);
    nearest = centre.Translated(n * -gp_Vec(plane.Location(), centre).Dot(n));
    return true;
}
bool alongAxis(const COLUMN& c, const gp_Cylinder& cylinder, gp_Pnt& nearest) {
    if (!parallel(cylinder.Axis().Direction(), c.d)) return false;
    const gp_Pnt centre = halfway(c);
    const gp_Vec a(cylinder.Axis().Direction());
    const gp_Vec out(centre, cylinder.Location().Translated(a * gp_Vec(cylinder.Location(), centre).Dot(a)));
    // About the axis itself every point is nearest: not a case for this.
    if (out.Magnitude() < 1e-12) return false;
    nearest = centre.Translated(out.Normalized() * (out.Magnitude() - cylinder.Radius()));
    return true;
}
bool alongAxis(const COLUMN&, const gp_Cone&, gp_Pnt&) { return false; }

// Where the axis passes through a plane it is not parallel to, the plane's only point nearest it.
bool nearestPoints(const COLUMN& c, const gp_Pln& plane, std::vector<gp_Pnt>& points) {
    const gp_Vec n(plane.Axis().Direction());
    const double across = n.Dot(gp_Vec(c.d));
    if (std::fabs(across) < 1e-12) return false;
    points.push_back(c.at(gp_Vec(c.O, plane.Location()).Dot(n) / across));
    return true;
}

// The points of a cylinder nearest the axis, or farthest from it, where no line of it runs along the axis;
// false when one does.
bool nearestPoints(const COLUMN& c, const gp_Cylinder& cylinder, std::vector<gp_Pnt>& points) {
    const Extrema_ExtElCS extremes(gp_Lin(c.O, c.d), cylinder);
    if (!extremes.IsDone() || extremes.IsParallel()) return false;
    for (int i = 1; i <= extremes.NbExt(); ++i) {
        Extrema_POnCurv onAxis;
        Extrema_POnSurf onSurface;
        extremes.Points(i, onAxis, onSurface);
        points.push_back(onSurface.Value());
    }
    return true;
}

// The points of a cone where its distance from the axis is least in some neighbourhood, and its apex. The
// kernel has no extrema of a line and a cone: along each of the cone's lines the distance is least at one
// point, in closed form, and those least distances, a smooth function of the line's angle, are searched for
// their minima. False when a line of the cone runs along the axis.
bool nearestPoints(const COLUMN& c, const gp_Cone& cone, std::vector<gp_Pnt>& points) {
    const gp_Ax3& at = cone.Position();
    const gp_Vec a(at.Direction()), x(at.XDirection()), y(at.YDirection()), d(c.d);
    const double R = cone.RefRadius(), ca = std::cos(cone.SemiAngle()), sa = std::sin(cone.SemiAngle());
    bool along = false;
    // The point of the line at angle u nearest the axis, and its squared distance.
    const auto nearest = [&](double u, gp_Pnt& p) {
        const gp_Vec radial = x * std::cos(u) + y * std::sin(u);
        const gp_Pnt q = at.Location().Translated(radial * R);
        const gp_Vec line = a * ca + radial * sa, w(c.O, q);
        const double b = line.Dot(d), across = 1 - b * b;
        if (across < 1e-12) along = true;
        const double v = across < 1e-12 ? 0 : (b * w.Dot(d) - w.Dot(line)) / across;
        p = q.Translated(line * v);
        const gp_Vec off(c.O, p);
        return (off - d * off.Dot(d)).SquareMagnitude();
    };
    constexpr int kSteps = 720;
    std::vector<double> g(kSteps);
    gp_Pnt p;
    for (int i = 0; i < kSteps; ++i) g[static_cast<std::size_t>(i)] = nearest(2 * M_PI * i / kSteps, p);
    if (along) return false;
    for (int i = 0; i < kSteps; ++i) {
        const double before = g[static_cast<std::size_t>((i + kSteps - 1) % kSteps)],
                     after = g[static_cast<std::size_t>((i + 1) % kSteps)], here = g[static_cast<std::size_t>(i)];
        if (here > before || here > after) continue;
        // Golden-section search between the neighbours.
        double lo = 2 * M_PI * (i - 1) / kSteps, hi = 2 * M_PI * (i + 1) / kSteps;
        const double k = (std::sqrt(5.0) - 1) / 2;
        for (int step = 0; step < 60; ++step) {
            const double m1 = hi - k * (hi - lo), m2 = lo + k * (hi - lo);
            if (nearest(m1, p) < nearest(m2, p)) hi = m2;
            else lo = m1;
        }
        nearest(0.5 * (lo + hi), p);
        points.push_back(p);
    }
    if (along) return false;
    points.push_back(cone.Apex());
    return true;
}

// A plane, cylinder or cone not about the column's axis (nor a plane across it). Its face holds material in
// the column's full cylinder only if an edge comes into it, or else if the face holds a point where the
// distance from the axis is least over the surface (where the axis passes through it, its nearest points to
// the axis, a cone's apex; for a surface along the axis, its line nearest the axis), or least along its
// section by the column's top or end, where the face crosses them: with every edge out, the least over a
// piece of the face inside would be one of those. Unset when undecided, which the kernel decides.
template <class QUADRIC>
std::optional<std::optional<double>> quadricNear(REACH_STATE& all, const FaceGeom& face, const QUADRIC& quadric,
                                                 const COLUMN& c) {
    const double full = c.r - c.tol;
    const auto inFace = [&](const gp_Pnt& p) {
        double u = 0, v = 0;
        ElSLib::Parameters(quadric, p, u, v);
        return face.containsUv({u, v});
    };
    const auto edgesOut = [&] {
        EDGES& edges = all.edgesOf(face);
        for (std::size_t k = 0; k < edges.edges.size(); ++k)
            if (!edgeClear(c, edges.edges[k], edges.boxes[k], edges.polylines[k])) return false;
        return true;
    };
    // A surface along the axis is nearest it along a whole line, which lies in the face over all its length in
    // the column or not at all once every edge is out; material from the top, since the column is at its full
    // reach there.
    if (gp_Pnt nearest; alongAxis(c, quadric, nearest)) {
        if (!edgesOut()) return std::nullopt;
        return inFace(nearest) ? std::optional<double>(c.top) : std::optional<double>();
    }
    const auto [known, asked] = all.onAxis.try_emplace(
        {face.impl().get(), {c.O.X(), c.O.Y(), c.O.Z(), c.d.X(), c.d.Y(), c.d.Z()}});
    REACH_STATE::ON_AXIS& line = known->second;
    if (asked) {
        const Vec3 d{c.d.X(), c.d.Y(), c.d.Z()};
        for (const host::FaceHit& h : face.intersectLine({c.O.X(), c.O.Y(), c.O.Z()}, d))
            line.through.emplace_back(h.point[0], h.point[1], h.point[2]);
        if (std::vector<gp_Pnt> points; nearestPoints(c, quadric, points)) line.nearest = std::move(points);
    }
    if (!line.nearest) return std::nullopt;
    std::vector<gp_Pnt> witnesses = line.through;
    const std::vector<gp_Pnt>& nearest = *line.nearest;
    // Only a point within the column's length and full reach counts below: the face's classifier, the dearest
    // step here, is asked of no other.
    for (const gp_Pnt& p : nearest)
        if (c.inLength(c.tOf(p)) && c.axisDistance(p) < full && inFace(p)) witnesses.push_back(p);
    // A point nearer the axis than the full reach is material in the column where it lies within the reach at
    // its depth; in the point's cone it may not be, and on the top or end it is at the column's edge.
    std::optional<double> first;
    bool undecided = false;
    for (const gp_Pnt& p : witnesses) {
        const double t = c.tOf(p), off = c.axisDistance(p);
        if (!c.inLength(t) || off >= full) continue;
        if (off >= c.reach(t)) undecided = true;
        else if (!first || t < *first) first = t;
    }
    if (first) return first;
    // Undecided as soon as one point is: the classifier is asked of the sections' points last.
    if (undecided || !edgesOut()) return std::nullopt;
    double lo = 0, hi = 0;
    if (!faceExtent(c, face, c.d, lo, hi)) return std::nullopt;
    for (const double t : {c.top, c.stop}) {
        if (t < lo - c.tol || t > hi + c.tol) continue;
        std::vector<gp_Pnt> onSection;
        if (!sectionExtremes(c, t, quadric, onSection)) return std::nullopt;
        for (const gp_Pnt& p : onSection)
            if (c.axisDistance(p) < full && inFace(p)) return std::nullopt;
    }
    return std::optional<double>();
}

// Where a plane face first holds material in the column above its point, found without the kernel where it
// enters there: the least t of the face's part inside is on that part's bounds, at an edge of the face, on the
// column's side (where the plane's section of the side is highest, t being linear on the plane) or on its top.
// The edges are taken as their polylines, held a margin inside the reach and the length so that each point
// taken stands for a point of the face inside; the side's and top's points a hair inside the reach, and in
// the face. Unset where none lies there, as when the face enters in the point only.
std::optional<double> planeEntry(REACH_STATE& all, const FaceGeom& face, const gp_Pln& plane, const COLUMN& c) {
    const double cut = std::min(c.bottom, c.stop), reach = c.r - c.tol;
    if (!(cut > c.top) || !(reach > 0)) return std::nullopt;
    std::optional<double> first;
    const auto take = [&](double t) {
        if (!first || t < *first) first = t;
    };
    EDGES& edges = all.edgesOf(face);
    const gp_Vec d(c.d);
    for (std::size_t k = 0; k < edges.edges.size(); ++k) {
        if (boxClear(c, edges.boxes[k])) continue;
        const EDGES::POLYLINE& line = polylineOf(edges.polylines[k], edges.edges[k], edges.boxes[k]);
        if (line.points.size() < 2) return std::nullopt;
        const double margin = line.deflection + BRep_Tool::Tolerance(edges.edges[k]);
        const double rho = reach - margin, from = c.top + margin, to = cut - margin;
        if (!(rho > 0) || !(to > from)) continue;
        for (std::size_t i = 1; i < line.points.size(); ++i) {
            const gp_Vec va(c.O, line.points[i - 1]), vb(c.O, line.points[i]);
            const double ta = va.Dot(d), tb = vb.Dot(d);
            // s along the segment: inside the length, then inside the radius (|p + s q| < rho).
            double s0 = 0, s1 = 1;
            if (std::fabs(tb - ta) > 1e-15) {
                const double u = (from - ta) / (tb - ta), w = (to - ta) / (tb - ta);
                s0 = std::max(s0, std::min(u, w));
                s1 = std::min(s1, std::max(u, w));
            } else if (!(ta > from && ta < to)) {
                continue;
            }
            const gp_Vec p = va - d * ta, q = (vb - d * tb) - p;
            const double qq = q.SquareMagnitude(), pq = p.Dot(q), pp = p.SquareMagnitude() - rho * rho;
            if (qq > 1e-30) {
                const double disc = pq * pq - qq * pp;
                if (disc <= 0) continue;
                const double root = std::sqrt(disc);
                s0 = std::max(s0, (-pq - root) / qq);
                s1 = std::min(s1, (-pq + root) / qq);
            } else if (pp >= 0) {
                continue;
            }
            if (s0 < s1) take(std::min(ta + s0 * (tb - ta), ta + s1 * (tb - ta)));
        }
    }
    // The plane's points on the side at rho: t(a) = (n.(P0 - O) - rho (cos a n.x + sin a n.y)) / n.d, the
    // highest where cos a n.x + sin a n.y is greatest (n.d > 0) or least; those at the top where t(a) = top.
    const gp_Ax2 frame(c.O, c.d);
    const gp_Vec n(plane.Axis().Direction()), x(frame.XDirection()), y(frame.YDirection());
    const double rho = reach * (1 - 1e-9), nd = n.Dot(d), a = n.Dot(x), b = n.Dot(y), A = std::hypot(a, b);
    const double h = n.Dot(gp_Vec(c.O, plane.Location()));
    const auto onSide = [&](double angle, double t) {
        const gp_Pnt p = c.at(t).Translated((x * std::cos(angle) + y * std::sin(angle)) * rho);
        double u = 0, v = 0;
        ElSLib::Parameters(plane, p, u, v);
        return face.containsUv({u, v});
    };
    if (A > 1e-12) {
        const double angle = std::atan2(b, a) + (nd > 0 ? 0 : M_PI);
        if (std::fabs(nd) > 1e-12) {
            const double t = (h - rho * (a * std::cos(angle) + b * std::sin(angle))) / nd;
            if (t > c.top && t < cut && onSide(angle, t)) take(t);
        }
        const double k = (h - c.top * nd) / (rho * A);
        if (std::fabs(k) <= 1)
            for (const double sign : {-1.0, 1.0})
                if (onSide(std::atan2(b, a) + sign * std::acos(k), c.top)) take(c.top);
    }
    return first;
}

// Whether `decide`, answering for a column of one radius (unset: undecided), keeps the face out of the
// column piece by piece: along its full radius, and where it narrows as a stack of columns each as wide as the
// column at its top, halved where one is met; the narrowing is what keeps out a face near a drill's tip.
template <class DECIDE>
bool clearInSlabs(const COLUMN& c, DECIDE&& decide) {
    constexpr int kMostSlabs = 48;
    const auto clear = [&](double from, double to, double reach) {
        COLUMN slab = c;
        slab.top = from;
        slab.bottom = slab.stop = slab.end = to;
        slab.spans = nullptr;
        slab.spanCount = 0;
        slab.r = reach + c.tol;
        const std::optional<std::optional<double>> decided = decide(slab);
        return decided && !*decided;
    };
    if (c.bottom > c.top && !clear(c.top, std::min(c.bottom, c.stop), c.r - c.tol)) return false;
    struct SLAB {
        double from, to;
        const SPAN* span;
    };
    std::vector<SLAB> pending;
    for (int i = 0; i < c.spanCount; ++i)
        pending.push_back({std::max(c.spans[i].t0, c.top), std::min(c.spans[i].t1, c.stop), &c.spans[i]});
    for (int slabs = 0; !pending.empty();) {
        const SLAB slab = pending.back();
        pending.pop_back();
        const double reach = slab.span->radius(slab.from) - c.tol;
        if (!(slab.to > slab.from) || reach <= 0 || clear(slab.from, slab.to, reach)) continue;
        if (++slabs > kMostSlabs) return false;
        const double middle = 0.5 * (slab.from + slab.to);
        pending.push_back({slab.from, middle, slab.span});
        pending.push_back({middle, slab.to, slab.span});
    }
    return true;
}

// The search of a face's pieces over the column: the hull's least depth, a point's depth in the column, the
// face's trims. A depth within a quarter of the tolerance of the first entry is as good as it, and a piece
// that comes no farther into the column than that is at its skin, which the tolerance is there for: a
// surface ending at the column's end or touching its side is not cut to nothing along all its length.
host::PieceSearch pieceSearch(const COLUMN& c, const FaceGeom& face) {
    constexpr int kMostCuts = 2048;
    host::PieceSearch search;
    search.hullFrom = [&c](const std::vector<Vec3>& hull, double narrower) -> std::optional<double> {
        COLUMN n = c;
        n.tol += narrower;
        n.top += narrower;
        n.stop -= narrower;
        if (!(n.stop > n.top) || !(n.r > n.tol) || hullClear(n, hull)) return std::nullopt;
        double least = std::numeric_limits<double>::infinity();
        for (const Vec3& p : hull) least = std::min(least, c.tOf(gp_Pnt(p[0], p[1], p[2])));
        return std::max(least, c.top);
    };
    search.ballClear = [&c](const Vec3& centre, double radius) {
        const gp_Pnt p(centre[0], centre[1], centre[2]);
        const double t = c.tOf(p);
        return t + radius <= c.top || t - radius >= c.stop || c.axisDistance(p) - radius >= c.r - c.tol;
    };
    search.pointAt = [&c](const Vec3& point) -> std::optional<double> {
        const gp_Pnt p(point[0], point[1], point[2]);
        const double t = c.tOf(p);
        if (c.inLength(t) && c.axisDistance(p) < c.reach(t)) return t;
        return std::nullopt;
    };
    search.onFace = [&face](host::UV uv) { return face.containsUv(uv); };
    search.precision = std::max(1e-9, 0.25 * c.tol);
    search.mostCuts = kMostCuts;
    return search;
}

// Where the face holds material in the column, first; `kernel(found)` answers for a face the closed forms and
// its pieces leave undecided, given the depth the pieces found (unset: none).
template <class KERNEL>
std::optional<double> faceInColumn(REACH_STATE& all, const FaceGeom& face, const Box3& box, const COLUMN& c,
                                   KERNEL&& kernel) {
    const auto& impl = *face.impl();
    const GeomAdaptor_Surface surface(impl.surface);
    const double reach = c.r - c.tol;
    switch (surface.GetType()) {
    case GeomAbs_Plane: {
        const gp_Pln plane = surface.Plane();
        const gp_Dir n = plane.Axis().Direction();
        if (parallel(n, c.d)) return planeAcross(all, face, plane, c);
        if (std::fabs(n.Dot(c.d)) < 1e-12 && std::fabs(gp_Vec(c.O, plane.Location()).Dot(gp_Vec(n))) >= reach)
            return std::nullopt;
        break;
    }
    case GeomAbs_Cylinder: {
        const gp_Cylinder cylinder = surface.Cylinder();
        if (!parallel(cylinder.Axis().Direction(), c.d)) break;
        const double e = c.axisDistance(cylinder.Location()), R = cylinder.Radius();
        if (e <= c.tol * 1e-3) {
            const auto [lo, hi] = faceSpan(c, face, box);
            return aboutAxis(c, lo, hi, R, 0, 0);
        }
        if (std::fabs(e - R) >= reach) return std::nullopt;
        break;
    }
    case GeomAbs_Cone: {
        const gp_Cone cone = surface.Cone();
        const gp_Dir a = cone.Axis().Direction();
        if (!parallel(a, c.d) || c.axisDistance(cone.Location()) > c.tol * 1e-3) break;
        const auto [lo, hi] = faceSpan(c, face, box);
        return aboutAxis(c, lo, hi, cone.RefRadius(), c.tOf(cone.Location()), a.Dot(c.d) * std::tan(cone.SemiAngle()));
    }
    case GeomAbs_Torus: {
        const gp_Torus torus = surface.Torus();
        if (parallel(torus.Axis().Direction(), c.d) && c.axisDistance(torus.Location()) <= c.tol * 1e-3 &&
            torus.MajorRadius() - torus.MinorRadius() >= reach)
            return std::nullopt;
        break;
    }
    case GeomAbs_Sphere: {
        const gp_Sphere sphere = surface.Sphere();
        if (c.axisDistance(sphere.Location()) - sphere.Radius() >= reach) return std::nullopt;
        break;
    }
    default: break;
    }
    if (keepsClear(c, face)) return std::nullopt;
    // A failure of the closed forms leaves the face to the kernel, never out of the column. A point they find
    // in the column is material there, not where the face first comes in: a plane's is found exactly above
    // the column's narrowing, any other's by a search of the face's pieces above the point.
    const auto firstAbove = [&](double found) -> std::optional<double> {
        if (surface.GetType() == GeomAbs_Plane)
            if (const std::optional<double> t = planeEntry(all, face, surface.Plane(), c)) return std::min(*t, found);
        const host::FacePieces* pieces = all.piecesOf(face);
        COLUMN above = c;
        above.stop = std::min(c.stop, found);
        if (!(above.stop > above.top)) return found;
        if (!pieces) return kernel(found);
        const host::PieceSearch search = pieceSearch(above, face);
        const host::FirstEntry entry = host::piecesFirst(*pieces, search);
        if (entry.first) found = std::min(found, *entry.first);
        if (!entry.undecided || *entry.undecided >= found - search.precision) return found;
        return kernel(found);
    };
    std::optional<std::optional<double>> decided;
    try {
        if (surface.GetType() == GeomAbs_Cylinder) decided = quadricNear(all, face, surface.Cylinder(), c);
        if (surface.GetType() == GeomAbs_Cone) decided = quadricNear(all, face, surface.Cone(), c);
        if (surface.GetType() == GeomAbs_Plane) {
            decided = quadricNear(all, face, surface.Plane(), c);
            if (!decided)
                if (const std::optional<double> t = planeEntry(all, face, surface.Plane(), c)) return t;
        }
        if (decided && *decided) return firstAbove(**decided);
    } catch (const Standard_Failure&) {
        if (decided && *decided) return kernel(**decided);
        decided.reset();
    }
    if (decided) return *decided;
    // Over a column with a point, asked again slab by slab; a failure leaves the face to its pieces and the kernel.
    try {
        const auto inSlabs = [&](const auto& quadric) {
            return c.narrows() && c.stop > c.bottom &&
                   clearInSlabs(c, [&](const COLUMN& slab) { return quadricNear(all, face, quadric, slab); });
        };
        if ((surface.GetType() == GeomAbs_Cylinder && inSlabs(surface.Cylinder())) ||
            (surface.GetType() == GeomAbs_Cone && inSlabs(surface.Cone())) ||
            (surface.GetType() == GeomAbs_Plane && inSlabs(surface.Plane())))
            return std::nullopt;
    } catch (const Standard_Failure&) {
    }
    // The face lies in the hulls of its surface's pieces: searched piece by piece for where it first comes
    // in, most faces near the column (a spline's, a torus's, faces meeting in a drill's point) are decided in a
    // few hundred halvings, where the kernel takes milliseconds. What the search leaves undecided goes to the
    // kernel with the depth it found.
    const host::FacePieces* pieces = all.piecesOf(face);
    if (!pieces) return kernel(std::nullopt);
    const host::PieceSearch search = pieceSearch(c, face);
    const host::FirstEntry entry = host::piecesFirst(*pieces, search);
    if (!entry.undecided || (entry.first && *entry.undecided >= *entry.first - search.precision)) return entry.first;
    return kernel(entry.first);
}

// Whether the column, which no face enters, lies inside the solid: from the face the axis meets first above
// one of its points, the material's side of that face; the kernel's classifier where that face is met
// edge on or at the point itself.
bool columnInside(const SOLID& solid, const COLUMN& c) {
    const double step = 0.5 * std::min(1.0, c.stop - c.top);
    const gp_Pnt p = c.at(c.top + step);
    const Box3& b = solid.box;
    for (int i = 0; i < 3; ++i)
        if (p.Coord(i + 1) < b.min[static_cast<std::size_t>(i)] - c.tol || p.Coord(i + 1) > b.max[static_cast<std::size_t>(i)] + c.tol)
            return false;
    double far = 0;
    for (int i = 0; i < 3; ++i) far += (b.max[static_cast<std::size_t>(i)] - b.min[static_cast<std::size_t>(i)]);
    far += 1;
    const gp_Pnt q = p.Translated(gp_Vec(c.d) * -far);
    Box3 ray;
    for (int i = 0; i < 3; ++i) {
        ray.min[static_cast<std::size_t>(i)] = std::min(p.Coord(i + 1), q.Coord(i + 1));
        ray.max[static_cast<std::size_t>(i)] = std::max(p.Coord(i + 1), q.Coord(i + 1));
    }
    const Vec3 origin{p.X(), p.Y(), p.Z()}, up{-c.d.X(), -c.d.Y(), -c.d.Z()};
    const auto& faces = solid.geom.faces();
    double nearest = std::numeric_limits<double>::infinity();
    const FaceGeom* met = nullptr;
    host::UV uv;
    std::vector<host::FaceHit> hits;
    solid.tree.visit(ray, [&](int k) {
        const FaceGeom& f = faces[static_cast<std::size_t>(k)];
        f.intersectLine(origin, up, hits);
        for (const host::FaceHit& h : hits)
            if (h.lineParam > -c.tol && h.lineParam < nearest) {
                nearest = h.lineParam;
                met = &f;
                uv = h.uv;
            }
    });
    if (!met) return false;
    Vec3 n{};
    const double side = met->normalAt(uv.u, uv.v, n) ? n[0] * up[0] + n[1] * up[1] + n[2] * up[2] : 0;
    if (nearest > c.tol && std::fabs(side) > 1e-6) return side > 0;
    if (!solid.classifier) solid.classifier = std::make_shared<BRepClass3d_SolidClassifier>(host::occtShape(solid.geom));
    solid.classifier->Perform(p, 1e-7);
    return solid.classifier->State() == TopAbs_IN;
}

}  // namespace

void host::failReachKernel(bool fails) { g_kernelFails = fails; }
std::size_t host::reachKernelAsks() { return g_kernelAsks; }

struct reach_solids {
    std::shared_ptr<REACH_STATE> state;
};

namespace {

// The state of the last solids asked about, kept for the next run of questions on the same solids: their
// number, id and shape, which the host never changes in place.
struct STANDING {
    std::int32_t number;
    std::uint32_t id;
    host::SolidGeom geom;
    bool operator==(const STANDING& o) const { return number == o.number && id == o.id && geom.impl() == o.geom.impl(); }
};
std::mutex g_lastLock;
std::vector<STANDING> g_lastStanding;
std::shared_ptr<REACH_STATE> g_last;

}  // namespace

reach_solids* reach_solids_make() {
    std::vector<STANDING> standing;
    {
        auto lock = host::db::guard();
        std::int32_t number = 0;
        for (const auto& [handle, stored] : host::db::current().ents) {
            if (stored.kept || stored.head.type != kEntSolid) continue;
            ++number;
            const ent_solid& s = stored.solid();
            if ((s.flags & kSolidExcluded) || !s.geom || s.geom->empty()) continue;
            standing.push_back({number, stored.head.id, *s.geom});
        }
    }
    std::lock_guard lock(g_lastLock);
    if (g_last && standing == g_lastStanding) return new reach_solids{g_last};
    auto state = std::make_shared<REACH_STATE>();
    for (const STANDING& st : standing) {
        SOLID solid;
        solid.number = st.number;
        solid.id = st.id;
        solid.geom = st.geom;
        for (const FaceGeom& f : solid.geom.faces()) solid.boxes.push_back(f.boundingBox());
        if (solid.boxes.empty()) continue;
        solid.box = solid.boxes.front();
        for (const Box3& b : solid.boxes) solid.box = BOX_TREE::join(solid.box, b);
        solid.tree.build(solid.boxes);
        state->solids.push_back(std::move(solid));
    }
    g_last = state;
    g_lastStanding = std::move(standing);
    return new reach_solids{state};
}

void reach_solids_free(reach_solids* solids) { delete solids; }

void reach_solids_forget() {
    std::lock_guard lock(g_lastLock);
    g_last.reset();
    g_lastStanding = {};
}

std::size_t host::reachAnswersKept() {
    std::lock_guard lock(g_lastLock);
    return g_last ? g_last->answers.size() : 0;
}

namespace {

// What a tool of the profile sweeps coming down to its tip at `end`, from `top`: at t, the widest of the tool
// between its tip and the height end - t above it. Fills the column's full radius and where it narrows below
// it (`spans`, which the column points to). False for a profile that is no tool.
bool sweep(const tool_profile& p, double top, double end, COLUMN& c, std::vector<SPAN>& spans) {
    // The widest so far up the tool, in heights s above the tip: pieces of lines and arcs, each rising, and
    // flats where the tool is no wider than below.
    struct RISE {
        double s0, s1;
        bool arc;
        double r0, r1;      // the radius at s0 and s1
        double sc, rc, a;   // an arc's centre (height, radius) and radius
    };
    std::vector<RISE> rises;
    double most = p.tipRadius, s = 0, r = p.tipRadius;
    if (!(most >= 0) || !std::isfinite(most) || p.count < 0 || p.count > kToolProfilePieces) return false;
    const auto flat = [&](double to) {
        if (to > s) rises.push_back({s, to, false, most, most, 0, 0, 0});
    };
    // A straight rise to (h, radius).
    const auto lineTo = [&](double h, double radius) {
        const double a = h - s;
        if (a > 0 && radius > most) {
            const double from = r >= most ? s : s + a * (most - r) / (radius - r);
            flat(from);
            rises.push_back({from, h, false, most, radius, 0, 0, 0});
            most = radius;
        } else if (a > 0) {
            flat(h);
        } else {
            most = std::max(most, radius);   // a step out at one height
        }
        s = h;
        r = radius;
    };
    for (int i = 0; i < p.count; ++i) {
        const tool_profile_piece& piece = p.pieces[i];
        if (!std::isfinite(piece.height) || !std::isfinite(piece.radius) || piece.height < s || piece.radius < 0)
            return false;
        const double h = piece.height, a = h - s;
        if (piece.corner == kToolProfileCorner && a > 0 && piece.radius > r) {
            // A quarter circle about (h, r): its radius the piece's height, whatever its end's radius says.
            const double end1 = r + a;
            if (end1 > most) {
                const double from = r >= most ? s : h - std::sqrt(a * a - (most - r) * (most - r));
                flat(from);
                rises.push_back({from, h, true, most, end1, h, r, a});
                most = end1;
            } else {
                flat(h);
            }
            s = h;
            r = end1;
            continue;
        }
        if (piece.corner == kToolProfileHollow && a > 0) {
            // An arc bending in, about (h - R, its radius) through where the piece before ends: taken by chords
            // between points on it, which lie in the room it leaves, the tool a hair wider there: by no more than
            // R (1 - cos(its sweep / 64)), three ten-thousandths of R over a quarter circle.
            constexpr int kChords = 32;
            const double dr = piece.radius - r, R = (a * a + dr * dr) / (2 * a), hc = h - R;
            const double from = std::atan2(s - hc, dr), to = M_PI / 2;
            for (int k = 1; k <= kChords; ++k) {
                const double phi = from + (to - from) * k / kChords;
                if (k == kChords) lineTo(h, piece.radius);
                else lineTo(hc + R * std::sin(phi), piece.radius - R * std::cos(phi));
            }
            continue;
        }
        lineTo(h, piece.radius);
    }
    if (!(most > 0)) return false;
    // Down the axis: t = end - s, from the top.
    c.end = end;
    c.r = most;
    c.bottom = end - s;
    for (auto it = rises.rbegin(); it != rises.rend(); ++it) {
        SPAN span;
        span.t0 = end - it->s1;
        span.t1 = end - it->s0;
        if (span.t1 <= top || span.t1 <= span.t0) continue;
        if (it->arc) {
            span.arc = true;
            span.tc = end - it->sc;
            span.rc = it->rc;
            span.a = it->a;
        } else {
            span.rho0 = it->r1;
            span.slope = (it->r0 - it->r1) / (span.t1 - span.t0);
        }
        if (span.t0 < top) {
            span.rho0 = span.radius(top);
            span.t0 = top;
        }
        spans.push_back(span);
    }
    // Below the top the column is as wide as the tool is there: its full radius, then the spans narrowing it.
    if (c.bottom < top) {
        c.bottom = top;
        c.r = spans.empty() ? 0 : spans.front().radius(top);
    }
    while (!spans.empty() && !spans.front().arc && spans.front().slope == 0 && spans.front().rho0 == c.r) {
        c.bottom = spans.front().t1;
        spans.erase(spans.begin());
    }
    c.spans = spans.data();
    c.spanCount = static_cast<int>(spans.size());
    return c.r > 0;
}

}  // namespace

int reach_first_material(reach_solids* solids, const tool_column* column, column_hit* hit) {
    if (!solids || !solids->state || !column) return 0;
    REACH_STATE* all = solids->state.get();
    const double* a = column->axisDir;
    if (!(std::hypot(a[0], a[1], a[2]) > 1e-12) || !(column->bottom > column->top)) return 0;
    // A column without a profile is a tool of its radius ending in its point.
    tool_profile profile = column->profile;
    double end = column->bottom;
    if (profile.count <= 0 && !(profile.tipRadius > 0)) {
        if (!(column->radius > 0)) return 0;
        profile = tool_profile();
        profile.tipRadius = column->pointLength > 0 ? 0 : column->radius;
        if (column->pointLength > 0) profile.pieces[profile.count++] = {column->pointLength, column->radius, 0};
        end += std::max(0.0, column->pointLength);
    }
    COLUMN c;
    std::vector<SPAN> spans;
    if (!sweep(profile, column->top, end, c, spans)) return 0;
    c.O = gp_Pnt(column->axisPt[0], column->axisPt[1], column->axisPt[2]);
    c.d = gp_Dir(a[0], a[1], a[2]);
    c.top = column->top;
    c.tol = std::max(0.0, column->tolerance);
    c.stop = c.end - std::clamp(column->pointTaken, 0.0, c.end - c.top) - c.tol;
    if (!(c.stop > c.top) || !(c.r > c.tol)) return 0;
    // The hole's own walls at the tolerance of its measures, where that is the wider: a column of its own.
    COLUMN walls = c;
    walls.tol = std::max(c.tol, column->wallTolerance);
    walls.stop = c.end - std::clamp(column->pointTaken, 0.0, c.end - c.top) - walls.tol;
    std::vector<double> key{column->axisPt[0], column->axisPt[1], column->axisPt[2], a[0], a[1], a[2],
                            column->top, column->bottom, column->pointTaken, column->tolerance, end,
                            profile.tipRadius, walls.tol};
    for (int i = 0; i < profile.count; ++i)
        key.insert(key.end(), {profile.pieces[i].height, profile.pieces[i].radius, double(profile.pieces[i].corner)});
    if (walls.tol > c.tol)
        for (const column_face& w : column->wallFaces) {
            if (w.solidId == 0) break;
            key.insert(key.end(), {double(w.solidId), double(w.face)});
        }
    {
        std::lock_guard lock(g_lastLock);
        if (const auto known = all->answers.find(key); known != all->answers.end()) {
            if (!known->second) return 0;
            if (hit) *hit = *known->second;
            return 1;
        }
    }

    // The walls' faces, and those that meet them along an edge (the top round the mouth, a floor): a tool made
    // to the walls' measures cuts those where they meet the walls.
    std::vector<std::pair<const SOLID*, int>> wallFaces;
    if (walls.tol > c.tol)
        for (const column_face& w : column->wallFaces) {
            if (w.solidId == 0) break;
            for (const SOLID& s : all->solids)
                if (s.id == w.solidId) wallFaces.emplace_back(&s, w.face);
        }
    const auto ofWalls = [&](const SOLID& s, int face) {
        bool solidOfWalls = false;
        for (const auto& [solid, wall] : wallFaces) {
            if (solid != &s) continue;
            if (wall == face) return true;
            solidOfWalls = true;
        }
        return solidOfWalls && std::any_of(wallFaces.begin(), wallFaces.end(), [&](const auto& w) {
                   return w.first == &s && s.meet(w.second, face);
               });
    };
    Box3 reach;
    const gp_Pnt p0 = c.at(c.top), p1 = c.at(c.stop);
    for (int i = 0; i < 3; ++i) {
        reach.min[static_cast<std::size_t>(i)] = std::min(p0.Coord(i + 1), p1.Coord(i + 1)) - c.r;
        reach.max[static_cast<std::size_t>(i)] = std::max(p0.Coord(i + 1), p1.Coord(i + 1)) + c.r;
    }
    COLUMN_SOLIDS shapes, wallShapes;
    std::optional<column_hit> first;
    // Solids met at one depth (touching, or their faces found by different means) are told by the first in the
    // part, whichever face was asked first: one depth to the precision of the pieces' search, whose depths
    // lie up to a quarter of the tolerance below the first material, so that the answer does not follow the
    // order the faces are asked in, which follows how the part lies.
    const double tie = 0.25 * c.tol + 1e-6;
    const auto take = [&](const SOLID& s, double t) {
        if (!first) {
            first = column_hit{s.number, s.id, t};
            return;
        }
        if (t < first->at - tie || (t < first->at + tie && s.number < first->solid)) {
            first->solid = s.number;
            first->solidId = s.id;
        }
        first->at = std::min(first->at, t);
    };
    // The faces near the column, by the least t their boxes reach: once one holds material, a face that cannot
    // reach above it, to a tie's precision, need not be asked.
    struct NEAR_FACE {
        double lo;
        std::size_t solid;
        int face;
    };
    std::vector<NEAR_FACE> near;
    std::vector<char> met(all->solids.size(), 0);
    for (std::size_t n = 0; n < all->solids.size(); ++n) {
        const SOLID& s = all->solids[n];
        if (!BOX_TREE::meets(s.box, reach)) continue;
        met[n] = 1;
        s.tree.visit(reach, [&](int k) {
            const Box3& b = s.boxes[static_cast<std::size_t>(k)];
            const auto [lo, hi] = boxSpan(c, b);
            if (hi <= c.top || lo >= c.stop) return;
            const gp_Pnt middle((b.min[0] + b.max[0]) / 2, (b.min[1] + b.max[1]) / 2, (b.min[2] + b.max[2]) / 2);
            const double half = 0.5 * std::hypot(b.max[0] - b.min[0], b.max[1] - b.min[1], b.max[2] - b.min[2]);
            if (c.axisDistance(middle) - half >= c.r - c.tol) return;
            near.push_back({lo, n, k});
        });
    }
    std::sort(near.begin(), near.end(), [](const NEAR_FACE& a, const NEAR_FACE& b) {
        return a.lo < b.lo || (a.lo == b.lo && (a.solid < b.solid || (a.solid == b.solid && a.face < b.face)));
    });
    std::vector<char> entered(all->solids.size(), 0);
    // The faces the closed forms decide are asked first, those only the kernel decides after them, each pass by
    // least t: the material the first pass finds keeps most of the second's faces from the kernel, which the
    // first material does not depend on, being the least of every face's. A face left to the kernel is kept
    // with the end of the column the closed forms were asked of.
    struct LEFT {
        const NEAR_FACE* face;
        double stop;                    // the end of the column the closed forms were asked of
        std::optional<double> found;    // where its pieces found it in the column
    };
    std::vector<LEFT> left;
    for (const bool kernel : {false, true}) {
        const std::size_t count = kernel ? left.size() : near.size();
        for (std::size_t i = 0; i < count; ++i) {
            const NEAR_FACE& f = kernel ? *left[i].face : near[i];
            if (first && (f.lo >= first->at + tie || first->at <= c.top)) break;
            const SOLID& s = all->solids[f.solid];
            const std::size_t k = static_cast<std::size_t>(f.face);
            const FaceGeom& face = s.geom.faces()[k];
            const bool wall = ofWalls(s, f.face);
            const COLUMN& held = wall ? walls : c;
            // Material below the first found (and a tie's precision) changes nothing: a face is asked of the
            // column cut there, so that the faces of a solid in the column that reach down past its first
            // material need not go to the kernel; asked again before the kernel only where material found since
            // has cut it shorter.
            COLUMN above = held;
            if (first) above.stop = std::min(held.stop, first->at + tie);
            try {
                bool undecided = false;
                std::optional<double> found;
                const auto closed = [&] {
                    return faceInColumn(*all, face, s.boxes[k], above, [&](std::optional<double> partly) {
                        undecided = true;
                        found = partly;
                        return partly;
                    });
                };
                std::optional<double> t;
                if (!kernel) {
                    t = closed();
                    if (undecided) left.push_back({&f, above.stop, found});
                } else {
                    if (above.stop < left[i].stop) {
                        t = closed();
                    } else {
                        undecided = true;
                        found = t = left[i].found;
                    }
                    // The kernel is asked over the column down to the depth the pieces found, the same as the
                    // whole column's where none.
                    if (undecided) {
                        COLUMN_SOLIDS cut;
                        COLUMN shorter = held;
                        if (found) shorter.stop = std::min(shorter.stop, *found);
                        const bool whole = !found || shorter.stop >= held.stop;
                        if (shorter.stop > shorter.top)
                            if (const std::optional<double> met =
                                    byKernel(face.impl()->face, shorter, whole ? (wall ? wallShapes : shapes) : cut))
                                if (!t || *met < *t) t = kernelFirst(face.impl()->face, shorter, *met);
                    }
                }
                if (t) {
                    entered[f.solid] = 1;
                    take(s, *t);
                }
            } catch (const Standard_Failure&) {
                // A face nothing could decide is taken as material where its box first comes into the
                // column: a tool is never sent where the check could not clear it.
                if (!kernel) {
                    left.push_back({&f, above.stop, std::nullopt});
                } else {
                    entered[f.solid] = 1;
                    take(s, std::clamp(f.lo, c.top, c.stop));
                }
            }
        }
    }
    // A solid no face of which was found entering holds the column whole or none of it; one with faces left
    // unasked is asked too, its material at the top being the only kind that could come first.
    for (std::size_t n = 0; n < all->solids.size(); ++n) {
        if (!met[n] || entered[n] || (first && first->at <= c.top)) continue;
        try {
            if (columnInside(all->solids[n], c)) take(all->solids[n], c.top);
        } catch (const Standard_Failure&) {
            take(all->solids[n], c.top);
        }
    }
    {
        std::lock_guard lock(g_lastLock);
        if (all->answers.size() >= kAnswersKept) all->answers.clear();
        if (all->onAxis.size() >= kAnswersKept) all->onAxis.clear();
        all->answers.emplace(key, first);
    }
    if (!first) return 0;
    if (hit) *hit = *first;
    return 1;
}
