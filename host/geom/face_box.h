// The box of a shape as the host keeps it for faces and solids, on the kernel (host/ only). The kernel's
// tightest box searches a torus, a sphere or a spline numerically and takes milliseconds a face; a torus or
// sphere face is boxed in closed form instead, a plane, cylinder or cone face by its edges, and a spline by
// cutting its Bezier pieces.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "host/geom/face_geom.h"

class TopoDS_Face;
class TopoDS_Shape;

namespace host {

// The tightest box of the shape; empty when the kernel finds nothing to box. May throw the kernel's
// failures, as the kernel's own box does.
Box3 boxOf(const TopoDS_Shape& shape);

// The kernel's own tightest box, for the tests that hold the closed form to it.
Box3 boxByKernel(const TopoDS_Shape& shape);

// A torus as the kernel parametrises it: P(u, v) = centre + (major + minor cos v)(cos u x + sin u y)
// + minor sin v axis.
struct TorusFrame {
    Vec3 centre, x, y, axis;
    double major = 0, minor = 0;
};

// The box of the torus's points over the rectangle of (u, v), a rectangle no more than two turns wide:
// exact, as a ring torus (major above minor) has no other places for a coordinate's extremes.
Box3 torusPatchBox(const TorusFrame& torus, const UvBox& rect);

// The least and greatest of a linear function over a face's points.
struct Extent {
    double least = 0, most = 0;
};

// The extent of direction . p over the face's points p, from the face itself rather than its box, which a
// direction across the world's axes inflates. A plane, cylinder, cone or extrusion is ruled: a height
// stationary inside the face stays so along the ruling out to an edge, so the edges hold the extremes
// (lines and arcs of circles and ellipses in closed form, B-spline and Bezier edges by their poles, any
// other by the corners of its box). A sphere or torus takes the surface over the face's parameter box
// `range`, as torusPatchBox does; a B-spline or Bezier surface the hull of its poles. Nullopt for any
// other surface. May throw the kernel's failures.
std::optional<Extent> extentAlong(const TopoDS_Face& face, const UvBox& range, const Vec3& direction);

// The Bezier pieces of a face's surface over the rectangle of parameters its boundary spans (`range`, the
// face's parameter box, where its trims are curves of other kinds than lines and splines), each in the hull
// of its control points: a spline's own, a Bezier surface's, or those of the rational B-spline that holds a
// plane, cylinder, cone, sphere, torus, or a surface of revolution or extrusion of lines, conics and splines
// exactly. Null for any other surface (an offset, whose spline would only come near it).
struct FacePieces;
std::shared_ptr<const FacePieces> facePieces(const TopoDS_Face& face, const UvBox& range);

// What the search for where a face first comes into a column asks (piecesFirst). Depths are along the
// column's axis, down.
struct PieceSearch {
    // The least depth at which the hull of a piece's control points may hold material in the column narrowed
    // by `narrower` at its side, top and end; nullopt where the hull keeps out of it.
    std::function<std::optional<double>(const std::vector<Vec3>& hull, double narrower)> hullFrom;
    // Whether the ball keeps out of the column.
    std::function<bool(const Vec3& centre, double radius)> ballClear;
    // The depth of a point of the surface in the column; nullopt where it lies outside.
    std::function<std::optional<double>(const Vec3& point)> pointAt;
    // Whether (u, v) lies on the face (inside its trims or on them).
    std::function<bool(UV uv)> onFace;
    // How far from the first entry the depth found may lie, and the size below which a piece is not cut:
    // one that keeps out of the column narrowed by it is taken as clear.
    double precision = 0;
    int mostCuts = 0;
};
struct FirstEntry {
    std::optional<double> first;       // a depth where a point of the face lies in the column
    std::optional<double> undecided;   // the least depth where the search left the face undecided
};

// Where the face comes into the column first, searched over its pieces by their least depth: a piece whose
// hull keeps out, lies wholly outside the trims or cannot come in above the first found (less the precision)
// is dropped, the rest halved, `mostCuts` halvings in all; points of the face in the column give the depth
// found. Past the halvings, and for pieces too small to halve that are neither clear nor met, the least
// depth left is `undecided`. The face's points are taken for pieces' points only where its parameters are
// known (a spline's own, an elementary surface's); any other face's pieces are left undecided.
FirstEntry piecesFirst(const FacePieces& pieces, const PieceSearch& search);

}  // namespace host
