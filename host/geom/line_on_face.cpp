// LineOnFace (line_on_face.h). The steps and tolerances are the kernel intersector's own, in its order, so
// that every answer is the one it gives: a point its classifier at the edges' least tolerance puts outside
// is asked again at their largest, and one that lies on a trim there counts only within an edge's largest
// tolerance of an edge's curve.
#include "host/geom/line_on_face.h"

#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Line.hxx>
#include <IntCurveSurface_HInter.hxx>
#include <IntCurveSurface_IntersectionPoint.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>

#include <algorithm>

#include "host/geom/occt_impl.h"

namespace host {

namespace {

bool closedForm(GeomAbs_SurfaceType type) {
    return type == GeomAbs_Plane || type == GeomAbs_Cylinder || type == GeomAbs_Cone || type == GeomAbs_Sphere ||
           type == GeomAbs_Torus;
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
    if (!closedForm(surface_->GetType())) kernel_ = std::make_unique<IntCurvesFace_Intersector>(face, tolerance);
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
    if (kernel_) return intersectorHits(*kernel_, line, from, to, hits);
    IntCurveSurface_HInter points;
    points.Perform(new GeomAdaptor_Curve(new Geom_Line(line)), surface_);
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
