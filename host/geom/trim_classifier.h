// Where a point of a face's parameter plane lies against the face's trims, exactly as the kernel's face
// classifier (BRepTopAdaptor_FClass2d) built at a given tolerance answers, for any number of tolerances.
// The kernel's classifier samples every edge of the face when it is built (on a fillet's torus some 3 M
// instructions); the tolerance only widens the polygons' bands once they are made. Here the sampling is
// cheaper, and is done once for every tolerance asked but on faces of very many samples (a plate of
// thousands of holes), which keep only the bands. Kernel side: host/geom only.
#pragma once
#include <TopAbs_State.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pnt2d.hxx>

#include <memory>
#include <optional>
#include <vector>

namespace host {

// A wire's polygon with its bands, answering as the kernel's polygon test (CSLib_Class2d::SiDans) does, bit
// for bit: the same points scaled into the same box, the same arithmetic edge by edge. The kernel's test
// walks every edge five times for each point, where the answer only depends on the edges whose heights come
// within the band of the point's, which an index of heights finds.
class TrimPolygon {
public:
    TrimPolygon(const std::vector<gp_Pnt2d>& points, double tolU, double tolV, double uMin, double vMin,
                double uMax, double vMax);
    // 1 inside, -1 outside, 0 within the bands. Not thread-safe: the index is made on the first question.
    int siDans(const gp_Pnt2d& p) const;

private:
    // The kernel's crossing count of a ray from (px, py), with `orOn` -1 as soon as the point lies within the
    // bands of an edge or a vertex.
    int inside(double px, double py, bool orOn) const;
    void index() const;
    std::size_t rowOf(double y) const;   // the index's row of a height, the first or last beyond its ends

    std::vector<double> x_, y_;   // the points scaled into the box, the first again last
    int n_ = 0;                   // edges; none for a polygon the kernel's test takes as empty
    double tolU_ = 0, tolV_ = 0, uMin_ = 0, vMin_ = 0, uMax_ = 0, vMax_ = 0;
    // The index: the edges whose heights, widened by the band, meet each of `rows_` rows from `base_` up.
    mutable bool tried_ = false, indexed_ = false;
    mutable double base_ = 0, top_ = 0, rowHeight_ = 0;
    mutable int rows_ = 0;
    mutable std::vector<int> rowStart_, rowEdges_;
};

class TrimClassifier {
public:
    // Samples the face's wires as the kernel's classifier does. Throws the kernel's Standard_Failure where
    // that would.
    explicit TrimClassifier(const TopoDS_Face& face);
    TrimClassifier(const TrimClassifier&) = delete;
    TrimClassifier& operator=(const TrimClassifier&) = delete;

    // The state BRepTopAdaptor_FClass2d(face, tolerance).Perform(uv) gives. Not thread-safe: the bands of a
    // tolerance are made on its first question.
    TopAbs_State perform(const gp_Pnt2d& uv, double tolerance);

private:
    // A sound wire's polygon as the kernel keeps it (its points let go past kKeptSamples, trim_classifier.cpp),
    // with the deflection its sampling measured and the bounds of the wires sampled so far (the kernel's
    // polygons take them so).
    struct Wire {
        std::vector<gp_Pnt2d> points;
        double flecheU = 0, flecheV = 0;   // the bands are at least the tolerance wide
        double uMin = 0, vMin = 0, uMax = 0, vMax = 0;
        int orientation = 0;   // 1 or 0 by the turn of the polygon
    };
    struct Bands {
        double tolerance;
        std::vector<TrimPolygon> wires;
    };

    class EdgePoints;
    void sample(bool exact);
    // Adds the wire's polygon; false for a wire the kernel does not trust (no later wire is sampled), nothing
    // when the kernel would stop building there altogether (an edge without its curve on the face).
    std::optional<bool> sampleWire(const TopoDS_Shape& wire, const EdgePoints& points3d);
    const Bands& bandsAt(double tolerance);

    TopoDS_Face face_;
    std::vector<Wire> wires_;
    double uMin_ = 0, vMin_ = 0, uMax_ = 0, vMax_ = 0;
    bool uPeriodic_ = false, vPeriodic_ = false;
    double uPeriod_ = 0, vPeriod_ = 0;
    std::vector<Bands> bands_;
    bool trusted_ = true;   // no wire the kernel does not trust: its polygons decide where they can
    bool exact_ = false;    // the samples' 3D points as the kernel works them out (trim_classifier.cpp)
};

}  // namespace host
