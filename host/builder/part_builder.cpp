// The part builder on the kernel. Every face carries a tag (the hole it belongs to, its colour) that is
// carried through each boolean and fillet by the operation's history, so the built part knows its hole
// faces without guessing from geometry. A hole is cut with a solid of revolution of its half section,
// drawn in a frame whose z runs up the axis (out of the hole) from the entry point.
#include "host/builder/part_builder.h"

#include <dlfcn.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepTools.hxx>
#include <BRepTools_Modification.hxx>
#include <BRepTools_Modifier.hxx>
#include <BRep_Tool.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeShape.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeReal.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopLoc_Location.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Lin.hxx>
#include <gp_Vec2d.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>

#include "host/fillet/make_fillet.h"
#include "host/geom/occt_impl.h"

namespace host::builder {
namespace {

constexpr double kPi = std::numbers::pi;

// One face of the body being built and what it stands for: `hole` is an index into the part's
// holes, or -1 for stock, box and boss faces, and `colour` goes to the built solid. follow
// rewrites the tag list after each kernel operation, and build matches it to the final solid's
// faces at the end.
struct Tag {
    TopoDS_Shape face;
    int hole = -1;
    int colour = kNoColour;
};

// gp_Dir normalises the vector, so any nonzero length gives the same direction.
gp_Dir unit(const Vec3& v) { return gp_Dir(v[0], v[1], v[2]); }

// A direction across the axis, the same for the same axis.
gp_Dir across(const gp_Dir& axis) {
    gp_Dir candidates[3] = {gp::DX(), gp::DY(), gp::DZ()};
    // Picks the world axis least in line with `axis` (smallest |dot|, the earlier one on a tie),
    // so the cross product never comes near zero. For axis +Z the dots are 0, 0, 1, so X is kept
    // and Z × X gives +Y.
    int best = 0;
    for (int i = 1; i < 3; ++i)
        if (std::abs(axis.Dot(candidates[i])) < std::abs(axis.Dot(candidates[best]))) best = i;
    return gp_Dir(axis.Crossed(candidates[best]));
}

void tagFaces(std::vector<Tag>& tags, const TopoDS_Shape& shape, int hole, int colour) {
    // One tag per face the explorer visits, all with the same hole and colour.
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) tags.push_back({ex.Current(), hole, colour});
}

// Carries the tags through one operation and keeps those whose face is in its result.
template <class Op>
void follow(std::vector<Tag>& tags, Op& op, const TopoDS_Shape& result) {
    // A face the operation neither deleted nor modified is kept only if this map of the result's
    // faces holds it.
    TopTools_IndexedMapOfShape inResult;
    TopExp::MapShapes(result, TopAbs_FACE, inResult);
    std::vector<Tag> next;
    for (const Tag& t : tags) {
        // A deleted face loses its tag. A modified face hands its hole and colour to each of its
        // face images that is in the result, so a face split in two gives two tags.
        if (op.IsDeleted(t.face)) continue;
        const TopTools_ListOfShape& modified = op.Modified(t.face);
        if (modified.IsEmpty()) {
            if (inResult.Contains(t.face)) next.push_back(t);
            continue;
        }
        for (const TopoDS_Shape& m : modified)
            if (m.ShapeType() == TopAbs_FACE && inResult.Contains(m)) next.push_back({m, t.hole, t.colour});
    }
    // The old list is dropped whole, so no tag names a face that is no longer in the body.
    tags = std::move(next);
}

std::vector<TopoDS_Edge> circleEdges(const TopoDS_Shape& shape, const gp_Pnt& centre, const gp_Dir& axis,
                                     double radius) {
    // Gathers the circular edges centred on `centre`, with the given radius and an axis parallel
    // to `axis` either way round, each within 1e-6. The map lists each edge once, and callers
    // treat an empty result as a failure.
    std::vector<TopoDS_Edge> edges;
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, TopAbs_EDGE, map);
    for (int i = 1; i <= map.Extent(); ++i) {
        TopoDS_Edge e = TopoDS::Edge(map(i));
        BRepAdaptor_Curve c(e);
        if (c.GetType() != GeomAbs_Circle) continue;
        gp_Circ circ = c.Circle();
        if (circ.Location().Distance(centre) < 1e-6 && std::abs(circ.Radius() - radius) < 1e-6 &&
            circ.Axis().Direction().IsParallel(axis, 1e-6))
            edges.push_back(e);
    }
    return edges;
}

// Fuses `shape` to the body, its faces tagged as the stock's; false when the kernel cannot.
bool joinToStock(TopoDS_Shape& body, std::vector<Tag>& tags, const TopoDS_Shape& shape, int colour) {
    // The new faces are tagged before the fuse, so follow can carry them into the result as stock
    // faces (hole -1).
    tagFaces(tags, shape, -1, colour);
    BRepAlgoAPI_Fuse fuse(body, shape);
    if (!fuse.IsDone()) return false;
    follow(tags, fuse, fuse.Shape());
    body = fuse.Shape();
    return true;
}

// Rounds the given edges; the new faces get the tag of `hole` and `colour`.
// The fillet library's maker, loaded on first use from beside the host library; null when it cannot be.
MakeFilletFn filletMaker() {
    // The static's initialiser runs once per process. dladdr finds the file holding this code and
    // the fillet library is looked for in its directory; if dladdr fails, the bare name goes to
    // dlopen. A failed load or lookup is kept as null, so later calls do not try again.
    static const MakeFilletFn maker = []() -> MakeFilletFn {
        Dl_info info{};
        std::string path = kFilletLibrary;
        if (dladdr(reinterpret_cast<const void*>(&filletMaker), &info) != 0 && info.dli_fname)
            path = (std::filesystem::path(info.dli_fname).parent_path() / kFilletLibrary).string();
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        return library ? reinterpret_cast<MakeFilletFn>(dlsym(library, kMakeFilletSymbol)) : nullptr;
    }();
    return maker;
}

bool fillet(TopoDS_Shape& body, std::vector<Tag>& tags, const std::vector<TopoDS_Edge>& edges, double radius,
            int hole, int colour) {
    // Without the fillet library no edge can be rounded, and the caller fails the build.
    const MakeFilletFn make = filletMaker();
    if (!make) return false;
    // The maker's result is owned here and deleted on return.
    const std::unique_ptr<BRepBuilderAPI_MakeShape> made(make(body, edges.data(), edges.size(), radius));
    BRepBuilderAPI_MakeShape& mk = *made;
    if (!mk.IsDone()) return false;
    TopoDS_Shape result = mk.Shape();
    // The faces generated from the rounded edges are collected before follow rewrites the tag
    // list. They take the given hole and colour and are added only if they are in the result.
    std::vector<Tag> generated;
    for (const TopoDS_Edge& e : edges)
        for (const TopoDS_Shape& g : mk.Generated(e))
            if (g.ShapeType() == TopAbs_FACE) generated.push_back({g, hole, colour});
    follow(tags, mk, result);
    TopTools_IndexedMapOfShape inResult;
    TopExp::MapShapes(result, TopAbs_FACE, inResult);
    for (Tag& g : generated)
        if (inResult.Contains(g.face)) tags.push_back(std::move(g));
    body = result;
    return true;
}

// Distance along the axis from the entry to where it first leaves the body; 0 when it never does.
double exitDistance(const TopoDS_Shape& body, const gp_Pnt& entry, const gp_Dir& dir, double reach) {
    IntCurvesFace_ShapeIntersector in;
    in.Load(body, kGeomTol);
    // The line runs from 1 unit before the entry to `reach` past it along the unit direction, so
    // each W parameter is a distance from the entry.
    in.Perform(gp_Lin(entry, dir), -1.0, reach);
    if (!in.IsDone()) return 0;
    double best = 0;
    for (int i = 1; i <= in.NbPnt(); ++i) {
        // Hits within 1e-4 of the entry (the entry face itself) or behind it are ignored, and the
        // nearest hit beyond is kept. No hit gives 0, which build reads as a hole that does not
        // run out.
        double w = in.WParameter(i);
        if (w > 1e-4 && (best == 0 || w < best)) best = w;
    }
    return best;
}

// The half section of the cutter: (radius, z) corners, z up the axis from the entry.
std::vector<std::pair<double, double>> cutterSection(const HoleSpec& h, double margin) {
    // The polygon closes this profile: from the axis at `margin` above the entry, out to the first
    // radius, down through each segment's top and bottom radius, and back to the axis. One segment
    // of diameter 10 and length 5, not through, with margin 12 gives (0,12), (5,12), (5,0),
    // (5,-5), (0,-5).
    std::vector<std::pair<double, double>> pts;
    auto add = [&](double r, double z) {
        // A corner equal to the one before is dropped, so a joint of equal diameters or a point
        // ending on the axis gives no zero-length edge.
        if (pts.empty() || std::abs(pts.back().first - r) > 1e-12 || std::abs(pts.back().second - z) > 1e-12)
            pts.emplace_back(r, z);
    };
    add(0, margin);
    add(h.segments.front().topDiameter / 2, margin);
    double z = 0;
    for (std::size_t i = 0; i < h.segments.size(); ++i) {
        const HoleSegment& s = h.segments[i];
        // The last segment of a through hole runs `margin` past its length, so the cutter passes
        // out of the part.
        bool runOut = h.through && i + 1 == h.segments.size();
        add(s.topDiameter / 2, z);
        z -= s.length + (runOut ? margin : 0);
        add(s.bottomDiameter / 2, z);
    }
    add(0, z);
    return pts;
}

// The cutter turned about the hole's axis over [start, start + sweep].
TopoDS_Shape cutter(const HoleSpec& h, double margin, double start, double sweep) {
    gp_Pnt entry = toPnt(h.entry);
    // The hole's direction points into the part, and the section's z runs against it, out of the
    // hole. r runs along a direction fixed by the axis alone.
    gp_Dir up = unit(h.direction).Reversed();
    gp_Dir x = across(up);
    BRepBuilderAPI_MakePolygon poly;
    for (const auto& [r, z] : cutterSection(h, margin))
        poly.Add(entry.Translated(gp_Vec(x) * r + gp_Vec(up) * z));
    poly.Close();
    TopoDS_Shape face = BRepBuilderAPI_MakeFace(poly.Wire(), true).Face();
    gp_Ax1 axis(entry, up);
    // The section is turned to `start` first, so the revolution covers start .. start + sweep
    // about the axis.
    if (start != 0) {
        gp_Trsf rot;
        rot.SetRotation(axis, start);
        face = BRepBuilderAPI_Transform(face, rot, true).Shape();
    }
    BRepPrimAPI_MakeRevol revol(face, axis, sweep);
    return revol.Shape();
}

// A change of faces' surfaces and of their edges' curves on them alone: the edges' curves in space, the points
// and their parameters on the edges stay.
class SurfacesModification : public BRepTools_Modification {
public:
    // Each curve, point and parameter stays as it is (false means no change), and each edge keeps
    // the continuity it has between its two faces. Only the NewSurface and NewCurve2d of the
    // classes below change anything.
    Standard_Boolean NewCurve(const TopoDS_Edge&, Handle(Geom_Curve)&, TopLoc_Location&, Standard_Real&) override {
        return false;
    }
    Standard_Boolean NewPoint(const TopoDS_Vertex&, gp_Pnt&, Standard_Real&) override { return false; }
    Standard_Boolean NewParameter(const TopoDS_Vertex&, const TopoDS_Edge&, Standard_Real&, Standard_Real&) override {
        return false;
    }
    GeomAbs_Shape Continuity(const TopoDS_Edge& e, const TopoDS_Face& f1, const TopoDS_Face& f2, const TopoDS_Edge&,
                             const TopoDS_Face&, const TopoDS_Face&) override {
        return BRep_Tool::Continuity(e, f1, f2);
    }
};

// Moves each cone face's reference to the middle of the face's range along the generator: the same points,
// the parameter along the generator shifted by that middle, and the face's curves in (u, v) with it.
class ConeToMidFace : public SurfacesModification {
public:
    Standard_Boolean NewSurface(const TopoDS_Face& f, Handle(Geom_Surface)& s, TopLoc_Location& l, Standard_Real& tol,
                                Standard_Boolean& revWires, Standard_Boolean& revFace) override {
        const Handle(Geom_ConicalSurface) cone = Handle(Geom_ConicalSurface)::DownCast(BRep_Tool::Surface(f, l));
        const double shift = shiftOf(f);
        // Faces that are not cones, and faces already centred (shift 0), are left as they are.
        if (cone.IsNull() || shift == 0) return false;
        Handle(Geom_ConicalSurface) moved = Handle(Geom_ConicalSurface)::DownCast(cone->Copy());
        // On the kernel's cone, a point at v lies v·cos(semi-angle) along the axis, at radius
        // RefRadius + v·sin(semi-angle). Moving the reference by `shift` along the generator puts
        // the same points at v - shift. A face spanning v 10 to 20 has shift 15 and afterwards
        // spans -5 to 5.
        moved->SetLocation(cone->Location().Translated(gp_Vec(cone->Axis().Direction()) * shift *
                                                       std::cos(cone->SemiAngle())));
        moved->SetRadius(cone->RefRadius() + shift * std::sin(cone->SemiAngle()));
        s = moved;
        tol = BRep_Tool::Tolerance(f);
        revWires = revFace = false;
        return true;
    }
    Standard_Boolean NewCurve2d(const TopoDS_Edge& e, const TopoDS_Face& f, const TopoDS_Edge&, const TopoDS_Face&,
                                Handle(Geom2d_Curve)& c, Standard_Real& tol) override {
        const double shift = shiftOf(f);
        if (shift == 0) return false;
        double first = 0, last = 0;
        const Handle(Geom2d_Curve) on = BRep_Tool::CurveOnSurface(e, f, first, last);
        if (on.IsNull()) return false;
        // Each of the face's curves in (u, v) moves down by the same shift, to match the points'
        // new v.
        c = Handle(Geom2d_Curve)::DownCast(on->Translated(gp_Vec2d(0, -shift)));
        tol = BRep_Tool::Tolerance(e);
        return true;
    }

private:
    // The middle of a cone face's range along the generator; 0 for any other face.
    double shiftOf(const TopoDS_Face& f) {
        // Cached per face, so UVBounds runs once per face for both callbacks.
        if (const double* known = shifts_.Seek(f)) return *known;
        TopLoc_Location l;
        double shift = 0;
        if (!Handle(Geom_ConicalSurface)::DownCast(BRep_Tool::Surface(f, l)).IsNull()) {
            double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
            BRepTools::UVBounds(f, u0, u1, v0, v1);
            // The middle of the face's v range; u, around the axis, is not shifted.
            shift = (v0 + v1) / 2;
        }
        shifts_.Bind(f, shift);
        return shift;
    }
    TopTools_DataMapOfShapeReal shifts_;
};

// Writes each plane face's surface as the offset of a plane `by` behind it: the same points and parameters,
// a surface of a kind only the kernel measures.
class PlaneAsOffset : public SurfacesModification {
public:
    explicit PlaneAsOffset(double by) : by_(by) {}
    Standard_Boolean NewSurface(const TopoDS_Face& f, Handle(Geom_Surface)& s, TopLoc_Location& l, Standard_Real& tol,
                                Standard_Boolean& revWires, Standard_Boolean& revFace) override {
        const Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(f, l));
        if (plane.IsNull()) return false;
        // The basis plane is moved `by` against the plane's axis direction, and the offset surface
        // is built on it with distance `by`.
        const Handle(Geom_Plane) behind =
            Handle(Geom_Plane)::DownCast(plane->Translated(gp_Vec(plane->Axis().Direction()) * -by_));
        s = new Geom_OffsetSurface(behind, by_);
        tol = BRep_Tool::Tolerance(f);
        revWires = revFace = false;
        return true;
    }
    // The edge's curve in the plane's parameters, the offset's too.
    Standard_Boolean NewCurve2d(const TopoDS_Edge& e, const TopoDS_Face& f, const TopoDS_Edge&, const TopoDS_Face&,
                                Handle(Geom2d_Curve)& c, Standard_Real& tol) override {
        TopLoc_Location l;
        // Edges on faces that are not planes keep their curves.
        if (Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(f, l)).IsNull()) return false;
        double first = 0, last = 0;
        const Handle(Geom2d_Curve) on = BRep_Tool::CurveOnSurface(e, f, first, last);
        if (on.IsNull()) return false;
        c = Handle(Geom2d_Curve)::DownCast(on->Copy());
        tol = BRep_Tool::Tolerance(e);
        return true;
    }

private:
    double by_;
};

std::string checkHole(const HoleSpec& h) {
    // Returns "" for a hole that can be cut, otherwise a phrase that build writes after "hole NAME
    // ". The direction must be longer than 1e-9.
    if (h.segments.empty()) return "has no segments";
    if (std::hypot(h.direction[0], h.direction[1], h.direction[2]) < 1e-9) return "has no direction";
    for (std::size_t i = 0; i < h.segments.size(); ++i) {
        const HoleSegment& s = h.segments[i];
        bool last = i + 1 == h.segments.size();
        // Each segment needs a top diameter. Only the last may end in a point (bottom 0).
        if (s.topDiameter <= 0 || s.bottomDiameter < 0 || (s.bottomDiameter == 0 && !last))
            return "has a segment without a diameter";
        // The last segment of a through hole may have no length, since build sets it to reach the
        // exit.
        if (s.length <= 0 && !(last && h.through)) return "has a segment without a length";
    }
    // A through hole must run out with a cylinder, since its last segment is stretched to the
    // measured exit and then past it by the cutter's margin.
    if (h.through && !h.segments.back().isCylinder()) return "runs out with a cone";
    return {};
}

// A round bar or boss standing on its foot.
TopoDS_Shape roundBar(const BossSpec& b) {
    const gp_Dir dir = unit(b.direction);
    // The cylinder stands on `base` and rises `height` along the unit direction; its x direction
    // comes from across(dir), the same for the same direction.
    return BRepPrimAPI_MakeCylinder(gp_Ax2(toPnt(b.base), dir, across(dir)), b.diameter / 2, b.height).Shape();
}

bool isSingleSolid(const TopoDS_Shape& shape, TopoDS_Shape& solid) {
    // Counts the solids. `solid` is left as the last one found, which is only meaningful when
    // there is exactly one.
    int n = 0;
    for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) {
        solid = ex.Current();
        ++n;
    }
    return n == 1;
}

}  // namespace

PartBuilder PartBuilder::block(Vec3 size, Vec3 origin) {
    PartBuilder b;
    b.size_ = size;
    b.origin_ = origin;
    return b;
}

PartBuilder PartBuilder::bar(const BossSpec& bar) {
    PartBuilder b;
    // build takes bar_ over size_ whenever it is set.
    b.bar_ = bar;
    return b;
}

PartBuilder& PartBuilder::conesReferencedMidFace() {
    // Makes build re-reference every cone face at the middle of its range (ConeToMidFace), after
    // every other step.
    conesMidFace_ = true;
    return *this;
}

PartBuilder& PartBuilder::box(Vec3 size, Vec3 origin) {
    // Boxes are fused to the stock in the order given, before bosses and holes. Cuts are taken out
    // after the holes.
    boxes_.emplace_back(size, origin);
    return *this;
}

PartBuilder& PartBuilder::cut(Vec3 size, Vec3 origin) {
    cuts_.emplace_back(size, origin);
    return *this;
}

PartBuilder& PartBuilder::boss(const BossSpec& boss) {
    bosses_.push_back(boss);
    return *this;
}

PartBuilder& PartBuilder::hole(HoleSpec hole) {
    holes_.push_back(std::move(hole));
    return *this;
}

PartBuilder& PartBuilder::stockColour(int colour) {
    stockColour_ = colour;
    return *this;
}

PartBuilder& PartBuilder::roundStockEdges(double radius) {
    stockRounding_ = radius;
    return *this;
}

BuiltPart PartBuilder::build() const {
    // The holes are copied, so build can normalise directions and set through lengths without
    // changing the builder; a const build can run again.
    BuiltPart part;
    part.holes = holes_;
    // Each failure returns the part with no solid, no hole faces and the reason. The holes stay as
    // far as build had changed them.
    auto fail = [&](std::string why) {
        part.solid = {};
        part.error = std::move(why);
        part.holeFaces.clear();
        return part;
    };
    // A bar needs a positive diameter and height, and a block needs three positive sizes.
    if (bar_ ? bar_->diameter <= 0 || bar_->height <= 0 : size_[0] <= 0 || size_[1] <= 0 || size_[2] <= 0)
        return fail("the stock has no volume");
    try {
        TopoDS_Shape body = bar_ ? roundBar(*bar_) : BRepPrimAPI_MakeBox(toPnt(origin_), size_[0], size_[1], size_[2]).Shape();
        std::vector<Tag> tags;
        tagFaces(tags, body, -1, stockColour_);
        // Every edge of the bare stock is rounded before boxes and bosses are added, so their
        // edges stay sharp.
        if (stockRounding_ > 0) {
            TopTools_IndexedMapOfShape map;
            TopExp::MapShapes(body, TopAbs_EDGE, map);
            std::vector<TopoDS_Edge> edges;
            for (int i = 1; i <= map.Extent(); ++i) edges.push_back(TopoDS::Edge(map(i)));
            if (!fillet(body, tags, edges, stockRounding_, -1, stockColour_)) return fail("the stock cannot be rounded");
        }

        for (const auto& [size, origin] : boxes_) {
            if (size[0] <= 0 || size[1] <= 0 || size[2] <= 0) return fail("a box has no volume");
            if (!joinToStock(body, tags, BRepPrimAPI_MakeBox(toPnt(origin), size[0], size[1], size[2]).Shape(),
                             stockColour_))
                return fail("a box cannot be joined to the stock");
        }

        for (const BossSpec& b : bosses_) {
            if (b.diameter <= 0 || b.height <= 0) return fail("a boss has no size");
            if (!joinToStock(body, tags, roundBar(b), stockColour_)) return fail("a boss cannot be joined to the stock");
            const gp_Dir dir = unit(b.direction);
            if (b.rootFillet > 0) {
                // The foot's edge is looked for on the fused body as a circle of the boss's radius
                // about its base. If none is found, the build fails.
                auto edges = circleEdges(body, toPnt(b.base), dir, b.diameter / 2);
                if (edges.empty() || !fillet(body, tags, edges, b.rootFillet, -1, stockColour_))
                    return fail("a boss's foot cannot be rounded");
            }
        }

        // Through holes are measured against the body before any hole is cut, so one hole's exit
        // is not stopped by another hole.
        const TopoDS_Shape beforeHoles = body;
        // The sum of the stock's and each added shape's sizes; the exit ray is cast twice this
        // far.
        double extent = bar_ ? bar_->diameter + bar_->height : std::hypot(size_[0], size_[1], size_[2]);
        for (const auto& [size, origin] : boxes_) extent += std::hypot(size[0], size[1], size[2]);
        for (const BossSpec& b : bosses_) extent += b.height;

        for (std::size_t i = 0; i < part.holes.size(); ++i) {
            HoleSpec& h = part.holes[i];
            if (std::string why = checkHole(h); !why.empty()) return fail("hole " + h.name + " " + why);
            gp_Dir dir = unit(h.direction);
            // The direction is stored normalised, so the holes returned carry unit directions.
            h.direction = toVec3(dir);
            if (h.through) {
                double exit = exitDistance(beforeHoles, toPnt(h.entry), dir, 2 * extent);
                // The distance from the entry to the last segment's top: depth() less that
                // segment's own length. On a plate 30 thick with a counterbore 5 deep, exit 30 and
                // above 5 give the last segment length 25.
                double above = h.depth() - h.segments.back().length;
                if (exit <= above + kGeomTol) return fail("hole " + h.name + " does not run out of the part");
                h.segments.back().length = exit - above;
            }
            // The cutter reaches this far above the entry and past a through exit; a top diameter
            // of 10 gives 12.
            double margin = 2.0 + h.segments.front().topDiameter;
            int hole = static_cast<int>(i);
            std::vector<std::pair<double, double>> halves = {{0.0, 2 * kPi}};
            // A split wall is cut as two half turns, each with its own cutter, so the hole's round
            // walls come out in two faces.
            if (h.splitWall) halves = {{0.0, kPi}, {kPi, kPi}};
            for (const auto& [start, sweep] : halves) {
                TopoDS_Shape tool = cutter(h, margin, start, sweep);
                // The cutter's faces are tagged with the hole before the cut, so the walls they
                // leave carry the hole's index and colour.
                tagFaces(tags, tool, hole, h.colour);
                BRepAlgoAPI_Cut cut(body, tool);
                if (!cut.IsDone()) return fail("hole " + h.name + " cannot be cut");
                follow(tags, cut, cut.Shape());
                body = cut.Shape();
            }
            if (h.entryFillet > 0) {
                // The entry's rim is found as a circle of the first segment's top radius about the
                // entry.
                auto edges = circleEdges(body, toPnt(h.entry), dir, h.segments.front().topDiameter / 2);
                if (edges.empty() || !fillet(body, tags, edges, h.entryFillet, hole, h.colour))
                    return fail("hole " + h.name + " cannot be rounded at its entry");
            }
        }

        for (const auto& [size, origin] : cuts_) {
            if (size[0] <= 0 || size[1] <= 0 || size[2] <= 0) return fail("a cut has no volume");
            // The box's faces carry no tag, so the faces it leaves in the part get kNoColour and
            // belong to no hole.
            BRepAlgoAPI_Cut cut(body, BRepPrimAPI_MakeBox(toPnt(origin), size[0], size[1], size[2]).Shape());
            if (!cut.IsDone()) return fail("a box cannot be cut out of the part");
            follow(tags, cut, cut.Shape());
            body = cut.Shape();
        }
        if (conesMidFace_) {
            BRepTools_Modifier moved(body, new ConeToMidFace);
            if (!moved.IsDone()) return fail("the cones cannot be referenced at their middles");
            // Each tag is moved to its face's modified image, so it still matches the final solid.
            for (Tag& t : tags) t.face = moved.ModifiedShape(t.face);
            body = moved.ModifiedShape(body);
        }
        TopoDS_Shape solid;
        // A body of several solids, or of none, is refused.
        if (!isSingleSolid(body, solid)) return fail("the part falls apart into several solids");
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(solid, TopAbs_FACE, faces);
        std::vector<int> colours(faces.Extent(), kNoColour);
        part.holeFaces.assign(part.holes.size(), {});
        for (int f = 1; f <= faces.Extent(); ++f) {
            // The first tag whose face IsSame as face f (orientation ignored) gives its colour.
            // For a hole face it also files the face's 0-based index under that hole. Untagged
            // faces stay kNoColour.
            auto t = std::find_if(tags.begin(), tags.end(), [&](const Tag& tag) { return tag.face.IsSame(faces(f)); });
            if (t == tags.end()) continue;
            colours[f - 1] = t->colour;
            if (t->hole >= 0) part.holeFaces[t->hole].push_back(f - 1);
        }
        part.solid = makeSolidGeom(solid, std::move(colours));
        // A face count other than the map's would leave the colours and hole face indices out of
        // step with the solid as read back.
        if (part.solid.empty() || static_cast<int>(part.solid.faces().size()) != faces.Extent())
            return fail("the kernel cannot read back the built part");
    } catch (const Standard_Failure& e) {
        // A kernel exception thrown anywhere in the build ends it with the kernel's message.
        return fail(std::string("the kernel failed: ") + e.GetMessageString());
    }
    return part;
}

BuiltPart ballPart(const Vec3& centre, double diameter) {
    BuiltPart part;
    part.solid = makeSolidGeom(BRepPrimAPI_MakeSphere(toPnt(centre), diameter / 2).Shape());
    if (!part.ok()) part.error = "the ball cannot be made";
    return part;
}

BuiltPart ringPart(const Vec3& centre, const Vec3& axis, double major, double minor) {
    BuiltPart part;
    const gp_Dir dir = unit(axis);
    // `major` is the distance from the centre to the middle of the tube, and `minor` is the tube's
    // radius.
    part.solid = makeSolidGeom(BRepPrimAPI_MakeTorus(gp_Ax2(toPnt(centre), dir, across(dir)), major, minor).Shape());
    if (!part.ok()) part.error = "the ring cannot be made";
    return part;
}

BuiltPart tubePart(const Vec3& foot, double outer, double inner, double length) {
    const Vec3 top{foot[0], foot[1], foot[2] + length};
    // A bar of diameter `outer` rising `length` along +Z from `foot`, bored through from its top
    // face downwards with diameter `inner`.
    return PartBuilder::bar({foot, {0, 0, 1}, outer, length, 0})
        .hole(throughHole("bore", top, {0, 0, -1}, inner))
        .build();
}

namespace {

// The holes of a part moved as its solid is.
void moveHoles(std::vector<HoleSpec>& holes, const gp_Trsf& move) {
    for (HoleSpec& h : holes) {
        // Entries move as points. Directions only turn, since a gp_Dir takes no translation.
        h.entry = toVec3(toPnt(h.entry).Transformed(move));
        h.direction = toVec3(unit(h.direction).Transformed(move));
    }
}

}  // namespace

BuiltPart placedPart(const BuiltPart& part, const Vec3& point, const Vec3& axis, double angle, const Vec3& shift) {
    // A part that failed comes back unchanged, with its error.
    if (!part.ok()) return part;
    gp_Trsf turn, move;
    turn.SetRotation(gp_Ax1(toPnt(point), unit(axis)), angle);
    move.SetTranslation(gp_Vec(shift[0], shift[1], shift[2]));
    // move * turn turns first, about the axis through `point` by `angle` in radians, and then
    // shifts.
    const gp_Trsf place = move * turn;
    BuiltPart placed = part;
    // The shape is moved by a location, and its colours are handed on in the same face order.
    placed.solid = makeSolidGeom(occtShape(part.solid).Moved(TopLoc_Location(place)), part.solid.faceColours());
    if (!placed.ok()) placed.error = "the placed part cannot be read";
    moveHoles(placed.holes, place);
    return placed;
}

BuiltPart mirroredPart(const BuiltPart& part, const Vec3& point, const Vec3& normal) {
    if (!part.ok()) return part;
    gp_Trsf mirror;
    mirror.SetMirror(gp_Ax2(toPnt(point), unit(normal)));
    BuiltPart mirrored = part;
    try {
        // The mirror is applied by BRepBuilderAPI_Transform with its geometry copied. A kernel
        // exception leaves an empty solid and the error below.
        mirrored.solid = makeSolidGeom(BRepBuilderAPI_Transform(occtShape(part.solid), mirror, true).Shape(),
                                       part.solid.faceColours());
    } catch (const Standard_Failure&) {
        mirrored.solid = {};
    }
    if (!mirrored.ok()) mirrored.error = "the mirrored part cannot be read";
    moveHoles(mirrored.holes, mirror);
    return mirrored;
}

BuiltPart splinePart(const BuiltPart& part) {
    if (!part.ok()) return part;
    BuiltPart converted = part;
    try {
        // Every curve and surface of a copy of the shape is rewritten as a NURBS.
        BRepBuilderAPI_NurbsConvert convert(occtShape(part.solid), true);
        converted.solid = makeSolidGeom(convert.Shape(), part.solid.faceColours());
    } catch (const Standard_Failure&) {
        converted.solid = {};
    }
    if (!converted.ok()) converted.error = "the part's faces cannot be made splines";
    return converted;
}

BuiltPart offsetPlanesPart(const BuiltPart& part, double by) {
    if (!part.ok()) return part;
    BuiltPart converted = part;
    try {
        // Each plane face becomes an offset surface (PlaneAsOffset). A modifier that does not
        // finish gives an empty solid and the error below.
        BRepTools_Modifier moved(occtShape(part.solid), new PlaneAsOffset(by));
        converted.solid = moved.IsDone() ? makeSolidGeom(moved.ModifiedShape(occtShape(part.solid)), part.solid.faceColours())
                                         : SolidGeom{};
    } catch (const Standard_Failure&) {
        converted.solid = {};
    }
    if (!converted.ok()) converted.error = "the part's planes cannot be made offsets";
    return converted;
}

}  // namespace host::builder
