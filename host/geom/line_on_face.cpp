// LineOnFace (line_on_face.h). The steps and tolerances are the kernel intersector's own, in its order, so
// that every answer is the one it gives: a point its classifier at the edges' least tolerance puts outside
// is asked again at their largest, and one that lies on a trim there counts only within an edge's largest
// tolerance of an edge's curve.
#include "host/geom/line_on_face.h"

#include <BRepTopAdaptor_TopolTool.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Line.hxx>
#include <IntCurveSurface_HInter.hxx>
#include <IntCurveSurface_IntersectionPoint.hxx>
#include <IntCurveSurface_ThePolygonOfHInter.hxx>
#include <IntCurveSurface_ThePolyhedronToolOfHInter.hxx>
#include <Intf_Tool.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>

#include <algorithm>
#include <limits>

#include "host/geom/occt_impl.h"

namespace host {

namespace {

bool closedForm(GeomAbs_SurfaceType type) {
    return type == GeomAbs_Plane || type == GeomAbs_Cylinder || type == GeomAbs_Cone || type == GeomAbs_Sphere ||
           type == GeomAbs_Torus;
}

// The intersector's samples of a surface of several C2 pieces: each piece its share of the samples, by its
// length in the parameter, at even steps.
std::vector<double> samplesOver(const BRepAdaptor_Surface& surface, bool alongU, int count) {
    const int pieces = alongU ? surface.NbUIntervals(GeomAbs_C2) : surface.NbVIntervals(GeomAbs_C2);
    TColStd_Array1OfReal ends(1, pieces + 1);
    if (alongU) surface.UIntervals(ends, GeomAbs_C2);
    else surface.VIntervals(ends, GeomAbs_C2);
    TColStd_Array1OfInteger steps(1, pieces);
    const double inverse = 1. / (ends(pieces + 1) - ends(1));
    for (int i = 1; i <= pieces; ++i) steps(i) = RealToInt(count * (ends(i + 1) - ends(i)) * inverse) + 1;
    std::vector<double> samples;
    for (int i = 1; i <= pieces; ++i) {
        samples.push_back(ends(i));
        const double step = (ends(i + 1) - ends(i)) / steps(i);
        double t = ends(i);
        for (int j = 1; j < steps(i); ++j) samples.push_back(t += step);
    }
    samples.push_back(ends(pieces + 1));
    return samples;
}

}  // namespace

void intersectorHits(IntCurvesFace_Intersector& intersector, const gp_Lin& line, double from, double to,
                     std::vector<FaceHit>& hits) {
    intersector.Perform(line, from, to);
    if (!intersector.IsDone()) return;
    for (int i = 1; i <= intersector.NbPnt(); ++i)
        if (intersector.State(i) == TopAbs_IN || intersector.State(i) == TopAbs_ON)
            hits.push_back({toVec3(intersector.Pnt(i)), {intersector.UParameter(i), intersector.VParameter(i)},
                            intersector.WParameter(i)});
}

LineOnFace::LineOnFace(const TopoDS_Face& face, double tolerance, CLASSIFIER* shared)
    : face_(face), tolerance_(tolerance), shared_(shared), surface_(new BRepAdaptor_Surface(face, true)) {
    if (closedForm(surface_->GetType())) return;
    // The intersector's polyhedron: 20 to 40 samples along each parameter as its topology tool counts them,
    // shared by the lengths along each where one is a hundred times the other.
    BRepTopAdaptor_TopolTool topology(surface_);
    int nu = topology.NbSamplesU(), nv = topology.NbSamplesV();
    const double u0 = surface_->FirstUParameter(), u1 = surface_->LastUParameter();
    const double v0 = surface_->FirstVParameter(), v1 = surface_->LastVParameter();
    constexpr int kFewest = 20, kMost = 40;
    const double du = (u1 - u0) / surface_->UResolution(1.0), dv = (v1 - v0) / surface_->VResolution(1.0);
    nu = std::clamp(nu, kFewest, kMost);
    nv = std::clamp(nv, kFewest, kMost);
    if (!(du > Precision::Confusion() && dv > Precision::Confusion())) {
        flat_ = true;
        return;
    }
    if (std::max(du, dv) > std::min(du, dv) * 100.0) {
        constexpr int kFewestStretched = 10;
        nu = std::max(static_cast<int>(std::sqrt(du / dv) * kMost), kFewestStretched);
        nv = kMost * kMost / nu;
        if (nv < kFewestStretched) nv = kFewestStretched, nu = kMost * kMost / kFewestStretched;
    }
    if (surface_->NbUIntervals(GeomAbs_C2) > 1 || surface_->NbVIntervals(GeomAbs_C2) > 1) {
        const std::vector<double> us = samplesOver(*surface_, true, nu), vs = samplesOver(*surface_, false, nv);
        TColStd_Array1OfReal uArray(us.front(), 1, static_cast<int>(us.size()));
        TColStd_Array1OfReal vArray(vs.front(), 1, static_cast<int>(vs.size()));
        polyhedron_ = std::make_unique<IntCurveSurface_ThePolyhedronOfHInter>(surface_, uArray, vArray);
    } else {
        polyhedron_ = std::make_unique<IntCurveSurface_ThePolyhedronOfHInter>(surface_, nu, nv, u0, v0, u1, v1);
    }
}

TopAbs_State LineOnFace::stateOf(const gp_Pnt2d& uv, const gp_Pnt& point) {
    if (!boundsRead_) {
        double least = BRep_Tool::Tolerance(face_), most = least;
        for (TopExp_Explorer e(face_, TopAbs_EDGE); e.More(); e.Next()) {
            const double edge = BRep_Tool::Tolerance(TopoDS::Edge(e.Current()));
            least = std::min(least, edge);
            most = std::max(most, edge);
        }
        tight2d_ = std::max(std::max(surface_->UResolution(least), surface_->VResolution(least)), tolerance_);
        loose2d_ = std::max(std::max(surface_->UResolution(most), surface_->VResolution(most)), tolerance_);
        loose3d_ = most;
        boundsRead_ = true;
    }
    CLASSIFIER& classifier = shared_ ? *shared_ : own_;
    if (!classifier) classifier = std::make_unique<TrimClassifier>(face_);
    TopAbs_State state = classifier->perform(uv, tight2d_);
    if (state != TopAbs_OUT || !(loose2d_ > tight2d_)) return state;
    state = classifier->perform(uv, loose2d_);
    if (state != TopAbs_ON) return state;
    for (TopExp_Explorer e(face_, TopAbs_EDGE); e.More(); e.Next()) {
        double first = 0, last = 0;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(TopoDS::Edge(e.Current()), first, last);
        const GeomAPI_ProjectPointOnCurve onEdge(point, curve, first, last);
        if (onEdge.NbPoints() > 0 && onEdge.LowerDistance() <= loose3d_) return TopAbs_ON;
    }
    return TopAbs_OUT;
}

void LineOnFace::intersect(const gp_Lin& line, double from, double to, std::vector<FaceHit>& hits) {
    if (flat_) return;
    IntCurveSurface_HInter points;
    const Handle(GeomAdaptor_Curve) curve = new GeomAdaptor_Curve(new Geom_Line(line));
    if (!polyhedron_) {
        points.Perform(curve, surface_);
    } else {
        // The line's stretch through the polyhedron's box, a twentieth longer at either end, within [from, to]:
        // the hits are kept within it, as the intersector keeps them.
        Intf_Tool boxes;
        Bnd_Box lineBox;
        boxes.LinBox(line, polyhedron_->Bounding(), lineBox);
        double first = std::numeric_limits<double>::infinity(), last = -first;
        for (int n = 1; n <= boxes.NbSegments(); ++n) {
            double low = boxes.BeginParam(n), high = boxes.EndParam(n);
            const double margin = 0.05 * (high - low);
            low -= margin;
            high += margin;
            if (high - low < 1e-10) low -= 1e-10, high += 1e-10;
            first = std::min(first, low);
            last = std::max(last, high);
        }
        if (boxes.NbSegments() == 0 || first > to || last < from) return;
        from = std::max(first, from);
        to = std::min(last, to);
        if (from > to - 1e-9) return;
        const IntCurveSurface_ThePolygonOfHInter polygon(curve, from, to, 2);
        if (!triangles_) {
            triangles_ = std::make_unique<Bnd_BoundSortBox>();
            triangles_->Initialize(IntCurveSurface_ThePolyhedronToolOfHInter::Bounding(*polyhedron_),
                                   IntCurveSurface_ThePolyhedronToolOfHInter::ComponentsBounding(*polyhedron_));
        }
        points.Perform(curve, polygon, surface_, *polyhedron_, *triangles_);
    }
    if (!points.IsDone()) return;
    // Taken last to first, each placed before the first kept at or past its parameter, as the kernel does.
    const auto before = static_cast<std::ptrdiff_t>(hits.size());
    for (int i = points.NbPoints(); i >= 1; --i) {
        const IntCurveSurface_IntersectionPoint& p = points.Point(i);
        const TopAbs_State state = stateOf(gp_Pnt2d(p.U(), p.V()), p.Pnt());
        if ((state != TopAbs_IN && state != TopAbs_ON) || !(p.W() >= from && p.W() <= to)) continue;
        const auto at =
            std::find_if(hits.begin() + before, hits.end(), [&](const FaceHit& h) { return h.lineParam >= p.W(); });
        hits.insert(at, {toVec3(p.Pnt()), {p.U(), p.V()}, p.W()});
    }
}

}  // namespace host
