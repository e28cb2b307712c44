// A line's hits on one face exactly as the kernel's face intersector (IntCurvesFace_Intersector) gives them:
// the same points, states and order. It keeps, for the face's life, one sampling of the face's trims that
// answers as both classifiers the intersector asks, where the kernel's own builds the second again for every
// line one of whose points lies outside the first's bounds: on a face whose edges' tolerances differ (a
// fillet's, a spline's), 3 to 4 M instructions each time. A surface without a closed form is met through the
// same polyhedron of its samples the intersector makes, with the same parameters.
// Kernel side: host/geom only.
#pragma once
#include <BRepAdaptor_Surface.hxx>
#include <Bnd_BoundSortBox.hxx>
#include <IntCurveSurface_ThePolyhedronOfHInter.hxx>
#include <IntCurvesFace_Intersector.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Lin.hxx>

#include <memory>
#include <vector>

#include "host/geom/face_geom.h"
#include "host/geom/trim_classifier.h"

namespace host {

// The hits of the kernel's intersector on the line with parameters in [from, to] that it puts inside the
// face or on its trims, added to `hits` in its order. Throws as the intersector does.
void intersectorHits(IntCurvesFace_Intersector& intersector, const gp_Lin& line, double from, double to,
                     std::vector<FaceHit>& hits);

class LineOnFace {
public:
    using CLASSIFIER = std::unique_ptr<TrimClassifier>;

    // `face` as the intersector takes it, with its length tolerance. `shared`, when not null, is a slot for
    // the classifier of this very face, which another user of the face keeps (and may fill first).
    // Throws the kernel's Standard_Failure as the intersector does.
    LineOnFace(const TopoDS_Face& face, double tolerance, CLASSIFIER* shared = nullptr);

    // The line's points on the face with parameters in [from, to], added to `hits` in the intersector's
    // order. Throws as the intersector does.
    void intersect(const gp_Lin& line, double from, double to, std::vector<FaceHit>& hits);

private:
    TopAbs_State stateOf(const gp_Pnt2d& uv, const gp_Pnt& point);

    TopoDS_Face face_;
    double tolerance_;
    CLASSIFIER* shared_;
    Handle(BRepAdaptor_Surface) surface_;
    // A surface without a closed form: the intersector's polyhedron and the sorted boxes of its triangles (made
    // on the first line); none, and no hits, where the surface has no extent along a parameter.
    std::unique_ptr<IntCurveSurface_ThePolyhedronOfHInter> polyhedron_;
    std::unique_ptr<Bnd_BoundSortBox> triangles_;
    bool flat_ = false;
    bool boundsRead_ = false;
    double tight2d_ = 0, loose2d_ = 0, loose3d_ = 0;
    CLASSIFIER own_;
};

}  // namespace host
