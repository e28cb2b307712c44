// TrimClassifier (trim_classifier.h). The sampling takes the kernel classifier's steps in its order, with its
// arithmetic, so that the polygons, their deflections and orientations come out as its own; the states then
// come from the kernel's own polygon test and, where that cannot tell, its own exact face classifier. Two
// things are cheaper than in the kernel: the points are kept in plain arrays, and the edges' 3D points
// (which only tell where two samples fall on one point) are taken from the surface at the sampled parameter
// point rather than worked out again from the edge's curve, with the kernel's own evaluation taken over
// whenever a distance comes near the point tolerance.
#include "host/geom/trim_classifier.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Curve2d.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <ElCLib.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <Geom2dInt_Geom2dCurveTool.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Precision.hxx>
#include <Standard_OutOfRange.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Lin2d.hxx>

#include <algorithm>
#include <cmath>
#include <optional>

namespace host {
namespace {

// A 3D distance this far above the point tolerance is above it however the point was worked out; below it,
// the sampling is done again with the kernel's own evaluation of every point.
double clearlyApart() { return 2 * Precision::Confusion(); }

struct NearPointTolerance {};

// The samples of a face with more than this many (a megabyte) are let go once a tolerance's bands are made,
// and taken again for another: a plate's face with thousands of holes would otherwise double what its
// classifier holds. Below it they are kept: a cone's, whose tolerances differ, is asked at two (sampling
// its trims again costs some 3 M instructions).
constexpr std::size_t kKeptSamples = std::size_t{1} << 16;

const gp_Pnt2d& at(const std::vector<gp_Pnt2d>& points, int i) {   // 1-based, as the kernel indexes
    if (i < 1 || i > static_cast<int>(points.size())) throw Standard_OutOfRange("TrimClassifier: no such point");
    return points[static_cast<std::size_t>(i - 1)];
}

// The deflection at the middle of the last three points, kept where it is the largest so far.
void measureDeflection(const std::vector<gp_Pnt2d>& points, double& flecheU, double& flecheV) {
    const int ii = static_cast<int>(points.size());
    const gp_Lin2d line(at(points, ii - 2), gp_Dir2d(gp_Vec2d(at(points, ii - 2), at(points, ii))));
    const gp_Pnt2d foot = ElCLib::Value(ElCLib::Parameter(line, at(points, ii - 1)), line);
    flecheU = std::max(flecheU, std::abs(foot.X() - at(points, ii - 1).X()));
    flecheV = std::max(flecheV, std::abs(foot.Y() - at(points, ii - 1).Y()));
}

// The polygon's signed area, whose sign is its turn, and its perimeter, as the kernel sums them: the first
// point against the last but one, then each against the one before it (the last point closes the polygon
// on the first). Too few points throw where the kernel's reading of its last two does.
void areaAndPerimeter(const std::vector<gp_Pnt2d>& points, double& square, double& perimeter) {
    const int n = static_cast<int>(points.size());
    (void)at(points, n - 1), (void)at(points, n);
    square = 0, perimeter = 0;
    int im1 = n - 1;
    for (int im0 = 1; im0 < n; ++im0, ++im1) {
        if (im1 >= n) im1 = 1;
        const gp_Pnt2d& p0 = at(points, im0);
        const gp_Pnt2d& p1 = at(points, im1);
        square += (p0.X() - p1.X()) * (p0.Y() + p1.Y()) * .5;
        perimeter += (p0.XY() - p1.XY()).Modulus();
    }
}

}  // namespace

// The edges' 3D points: from the surface at the sampled parameter point, or as the kernel's classifier
// works them out (the edge's curve on the surface, evaluated again).
class TrimClassifier::EdgePoints {
public:
    EdgePoints(const TopoDS_Face& face, bool exact) : exact_(exact) {
        TopLoc_Location location;
        surface_.Load(BRep_Tool::Surface(face, location));
        placement_ = location.Transformation();
    }
    gp_Pnt at(const BRepAdaptor_Curve& edge, double u, const gp_Pnt2d& uv) const {
        if (exact_) return edge.Value(u);
        gp_Pnt p = surface_.Value(uv.X(), uv.Y());
        p.Transform(placement_);
        return p;
    }
    // The distance between two points, thrown out of the quick evaluation when the kernel's own could put it
    // on the other side of the point tolerance.
    double apart(const gp_Pnt& a, const gp_Pnt& b) const {
        const double d = a.Distance(b);
        if (!exact_ && d < clearlyApart()) throw NearPointTolerance{};
        return d;
    }

private:
    bool exact_;
    GeomAdaptor_Surface surface_;
    gp_Trsf placement_;
};

TrimClassifier::TrimClassifier(const TopoDS_Face& face) : face_(TopoDS::Face(face.Oriented(TopAbs_FORWARD))) {
    const BRepAdaptor_Surface surface(face_, false);
    uPeriodic_ = surface.IsUPeriodic();
    vPeriodic_ = surface.IsVPeriodic();
    uPeriod_ = uPeriodic_ ? surface.UPeriod() : 0.0;
    vPeriod_ = vPeriodic_ ? surface.VPeriod() : 0.0;
    try {
        sample(false);
    } catch (const NearPointTolerance&) {
        exact_ = true;
        sample(true);
    }
}

void TrimClassifier::sample(bool exact) {
    wires_.clear();
    trusted_ = true;
    uMin_ = vMin_ = 0.0;
    uMax_ = vMax_ = -uMin_;
    const EdgePoints points3d(face_, exact);
    for (TopExp_Explorer w(face_, TopAbs_WIRE); w.More() && trusted_; w.Next()) {
        const std::optional<bool> sound = sampleWire(w.Current(), points3d);
        if (!sound) return;   // an edge without its curve on the face: the kernel stops there, as it is
        trusted_ = *sound;
    }
}

std::optional<bool> TrimClassifier::sampleWire(const TopoDS_Shape& wireShape, const EdgePoints& points3d) {
    std::vector<gp_Pnt2d> points;
    int firstPoint = 1;
    double flecheU = 0, flecheV = 0;
    bool wireIsNotEmpty = false;
    int edgesLeft = 0;
    for (TopExp_Explorer e(wireShape, TopAbs_EDGE); e.More(); e.Next()) ++edgesLeft;
    const int edgeCount = edgesLeft;
    gp_Pnt lastPoint3d(0, 0, 0);
    bool lastPoint3dSet = false;
    const TopoDS_Wire& wire = TopoDS::Wire(wireShape);

    for (BRepTools_WireExplorer we(wire, face_); we.More(); we.Next()) {
        --edgesLeft;
        const TopoDS_Edge& edge = we.Current();
        const TopAbs_Orientation orientation = edge.Orientation();
        if (orientation != TopAbs_FORWARD && orientation != TopAbs_REVERSED) continue;
        double first = 0, last = 0;
        if (BRep_Tool::CurveOnSurface(edge, face_, first, last).IsNull()) return std::nullopt;
        const BRepAdaptor_Curve2d curve(edge, face_);
        bool degenerated = BRep_Tool::Degenerated(edge) || BRep_Tool::IsClosed(edge, face_);
        TopoDS_Vertex va, vb;
        TopExp::Vertices(edge, va, vb);
        if (va.IsNull() || vb.IsNull()) degenerated = true;
        BRepAdaptor_Curve curve3d;
        if (std::abs(last - first) < 1.e-9) continue;
        // An edge the kernel's classifier forgot to mark degenerated: its curve stays on one point.
        if (!degenerated) {
            curve3d.Initialize(edge, face_);
            const double step = (last - first) * 0.1;
            double u = first + step;
            const gp_Pnt a = curve3d.Value(u);
            degenerated = true;
            u += step;
            do {
                if (a.SquareDistance(curve3d.Value(u)) > Precision::Confusion()) {
                    degenerated = false;
                    break;
                }
                u += step;
            } while (u < last);
        }

        int samples = Geom2dInt_Geom2dCurveTool::NbSamples(curve);
        if (samples > 2) samples *= 4;   // rational cubics (the ends of circles among others)
        double du = (last - first) / static_cast<double>(samples - 1);
        double u = first;
        if (orientation != TopAbs_FORWARD) {
            u = last;
            du = -du;
        }
        if (firstPoint == 2) u += du;
        const int before = static_cast<int>(points.size());
        for (int i = firstPoint; i <= samples; ++i) {
            const gp_Pnt2d p2d = curve.Value(u);
            if (p2d.X() < uMin_) uMin_ = p2d.X();
            if (p2d.X() > uMax_) uMax_ = p2d.X();
            if (p2d.Y() < vMin_) vMin_ = p2d.Y();
            if (p2d.Y() > vMax_) vMax_ = p2d.Y();
            double fromLast = 1e+20;
            gp_Pnt p3d;
            if (!degenerated) {
                p3d = points3d.at(curve3d, u, p2d);
                if (points.size() > 1 && lastPoint3dSet) fromLast = points3d.apart(p3d, lastPoint3d);
            }
            bool realCurve3d = true;
            if (fromLast < Precision::Confusion()) {
                const gp_Pnt middle = curve3d.Value(u - du / 2.);
                if (p3d.Distance(middle) < Precision::Confusion()) realCurve3d = false;
            }
            if (realCurve3d) {
                if (!degenerated) {
                    lastPoint3d = p3d;
                    lastPoint3dSet = true;
                }
                points.push_back(p2d);
            }
            u += du;
            const int ii = static_cast<int>(points.size());
            if (ii > before + 4 && at(points, ii - 2).SquareDistance(at(points, ii)) != 0)
                measureDeflection(points, flecheU, flecheV);
        }
        if (firstPoint == 1) firstPoint = 2;
        wireIsNotEmpty = true;
    }

    // A wire the wire explorer did not walk whole, or of too few points to tell a turn, is one the kernel does
    // not trust (it reads the first two points of the second kind, which throws on fewer).
    if (edgesLeft != 0) return false;
    if (!wireIsNotEmpty) return true;
    if (points.size() <= 3) {
        if (points.size() < 2) throw Standard_OutOfRange("TrimClassifier: a wire of one point");
        return false;
    }

    double square = 0, perimeter = 0;
    areaAndPerimeter(points, square, perimeter);
    // The kernel's Max and Min, which differ from the standard ones on a NaN.
    double thickness = Max(2. * std::abs(square) / perimeter, 1e-7);
    double deflection = Max(flecheU, flecheV);
    double step = Min(deflection * 0.1, thickness * 10.);
    // A polygon too coarse for its area against its length may cross itself: sampled again, finer, by
    // deflection.
    while (deflection > thickness && step > 1e-7) {
        firstPoint = 1;
        points.clear();
        flecheU = flecheV = 0.0;
        for (BRepTools_WireExplorer we(wire, face_); we.More(); we.Next()) {
            const TopoDS_Edge& edge = we.Current();
            const TopAbs_Orientation orientation = edge.Orientation();
            if (orientation != TopAbs_FORWARD && orientation != TopAbs_REVERSED) continue;
            double first = 0, last = 0;
            BRep_Tool::Range(edge, face_, first, last);
            if (std::abs(last - first) < 1.e-9) continue;
            const BRepAdaptor_Curve2d curve(edge, face_);
            const GCPnts_QuasiUniformDeflection division(curve, step);
            if (!division.IsDone()) break;
            const int n = division.NbPoints();
            int iStep = 1, i = 1, iEnd = n + 1;
            if (orientation == TopAbs_REVERSED) {
                iStep = -1;
                i = n;
                iEnd = 0;
            }
            if (firstPoint == 2) i += iStep;
            for (; i != iEnd; i += iStep) points.push_back(curve.Value(division.Parameter(i)));
            if (n > 2) measureDeflection(points, flecheU, flecheV);
            firstPoint = 2;
        }
        areaAndPerimeter(points, square, perimeter);
        thickness = Max(2. * std::abs(square) / perimeter, 1e-7);
        deflection = Max(flecheU, flecheV);
        step = Min(step * 0.1, thickness * 10.);
    }
    constexpr double eps = 1.e-10;
    const bool flat = edgeCount == 1 && flecheU < eps && flecheV < eps && std::abs(square) < eps;
    Wire w;
    w.orientation = flat || square < 0.0 ? 1 : 0;
    w.points = std::move(points);
    w.flecheU = flecheU, w.flecheV = flecheV;
    w.uMin = uMin_, w.vMin = vMin_, w.uMax = uMax_, w.vMax = vMax_;
    wires_.push_back(std::move(w));
    return true;
}

namespace {

// A polygon of fewer edges is walked whole.
constexpr int kIndexedFrom = 32;

// The kernel's scaling of a parameter into its polygon's box.
double scaled(double u, double least, double span) { return span > 1e-10 ? (u - least) / span : u; }

}  // namespace

TrimPolygon::TrimPolygon(const std::vector<gp_Pnt2d>& points, double tolU, double tolV, double uMin, double vMin,
                         double uMax, double vMax)
    : uMin_(uMin), vMin_(vMin), uMax_(uMax), vMax_(vMax) {
    if (uMax <= uMin || vMax <= vMin || points.size() < 3) return;
    n_ = static_cast<int>(points.size());
    const double du = uMax - uMin, dv = vMax - vMin;
    x_.reserve(points.size() + 1);
    y_.reserve(points.size() + 1);
    for (const gp_Pnt2d& p : points) {
        x_.push_back(scaled(p.X(), uMin, du));
        y_.push_back(scaled(p.Y(), vMin, dv));
    }
    x_.push_back(x_.front());
    y_.push_back(y_.front());
    tolU_ = du > 1e-10 ? tolU / du : tolU;
    tolV_ = dv > 1e-10 ? tolV / dv : tolV;
}

int TrimPolygon::siDans(const gp_Pnt2d& p) const {
    if (n_ == 0) return 0;
    double x = p.X(), y = p.Y();
    const double tolU = tolU_ * (uMax_ - uMin_), tolV = tolV_ * (vMax_ - vMin_);
    if (x < uMin_ - tolU || x > uMax_ + tolU || y < vMin_ - tolV || y > vMax_ + tolV) return -1;
    x = scaled(x, uMin_, uMax_ - uMin_);
    y = scaled(y, vMin_, vMax_ - vMin_);
    // Making the index costs less than one walk of the kernel's five.
    if (!tried_ && n_ >= kIndexedFrom) index();
    const int in = inside(x, y, true);
    if (in == -1) return 0;
    if (tolU_ != 0 || tolV_ != 0)
        for (const auto& [su, sv] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}})
            if (in != inside(x + su * tolU_, y + sv * tolV_, false)) return 0;
    return in ? 1 : -1;
}

int TrimPolygon::inside(double px, double py, bool orOn) const {
    // Each edge counts alone (the kernel's walk carries nothing from one edge to the next but the sign of
    // the point it ends at), so that the edges the index leaves out, none of which reaches the point's band,
    // change nothing.
    int crossings = 0;
    const auto edge = [&](std::size_t i) {
        const double x0 = x_[i], y0 = y_[i], x1 = x_[i + 1], y1 = y_[i + 1];
        const double x = x0 - px, y = y0 - py, nx = x1 - px, ny = y1 - py;
        if (orOn) {
            if (nx < tolU_ && nx > -tolU_ && ny < tolV_ && ny > -tolV_) return false;
            if (x * nx < 0.) {
                const double off = y1 - (y1 - y0) / (x1 - x0) * nx - py;
                if (off >= -tolV_ && off <= tolV_) return false;
            }
        }
        if ((ny < 0.) != (y < 0.)) {
            if (x > 0. && nx > 0.) ++crossings;
            else if ((x > 0. || nx > 0.) && (x - y * (nx - x) / (ny - y)) > 0.) ++crossings;
        }
        return true;
    };
    if (!indexed_) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(n_); ++i)
            if (!edge(i)) return -1;
    } else if (py >= base_ && py <= top_) {
        const std::size_t row = rowOf(py);
        for (int k = rowStart_[row]; k < rowStart_[row + 1]; ++k)
            if (!edge(static_cast<std::size_t>(rowEdges_[static_cast<std::size_t>(k)]))) return -1;
    }
    return crossings & 1;
}

std::size_t TrimPolygon::rowOf(double y) const {
    return static_cast<std::size_t>(std::clamp(static_cast<int>((y - base_) / rowHeight_), 0, rows_ - 1));
}

void TrimPolygon::index() const {
    tried_ = true;
    if (!std::all_of(y_.begin(), y_.end(), [](double y) { return std::isfinite(y); })) return;
    // An edge reaches a point's band where its heights, widened by the band, hold the point's; a margin far
    // above the rounding of the scaled points keeps every such edge in.
    const auto [low, high] = std::minmax_element(y_.begin(), y_.end());
    const double pad = tolV_ + 1e-9 * (1 + std::max(std::fabs(*low), std::fabs(*high)));
    base_ = *low - pad;
    top_ = *high + pad;
    rows_ = std::clamp(n_ / 4, 1, 1 << 14);
    rowHeight_ = (top_ - base_) / rows_;
    if (!(rowHeight_ > 0) || !std::isfinite(rowHeight_)) return;
    const auto rowsOfEdge = [&](std::size_t i) {
        const auto [lo, hi] = std::minmax(y_[i], y_[i + 1]);
        return std::pair{rowOf(lo - pad), rowOf(hi + pad)};
    };
    const auto edges = static_cast<std::size_t>(n_);
    rowStart_.assign(static_cast<std::size_t>(rows_) + 1, 0);
    for (std::size_t i = 0; i < edges; ++i)
        for (auto [r, last] = rowsOfEdge(i); r <= last; ++r) ++rowStart_[r + 1];
    for (std::size_t r = 1; r < rowStart_.size(); ++r) rowStart_[r] += rowStart_[r - 1];
    // Bands as wide as the polygon is high put every edge in every row: the walk is as cheap.
    if (static_cast<std::size_t>(rowStart_.back()) > 8 * edges + 1024) {
        rowStart_.clear();
        return;
    }
    rowEdges_.resize(static_cast<std::size_t>(rowStart_.back()));
    std::vector<int> next(rowStart_.begin(), rowStart_.end() - 1);
    for (std::size_t i = 0; i < edges; ++i)
        for (auto [r, last] = rowsOfEdge(i); r <= last; ++r)
            rowEdges_[static_cast<std::size_t>(next[r]++)] = static_cast<int>(i);
    indexed_ = true;
}

const TrimClassifier::Bands& TrimClassifier::bandsAt(double tolerance) {
    for (const Bands& b : bands_)
        if (b.tolerance == tolerance) return b;
    if (!wires_.empty() && wires_.front().points.empty()) sample(exact_);   // its samples were let go
    Bands made{tolerance, {}};
    std::size_t samples = 0;
    for (const Wire& w : wires_) {
        made.wires.emplace_back(w.points, std::max(w.flecheU, tolerance), std::max(w.flecheV, tolerance), w.uMin,
                                w.vMin, w.uMax, w.vMax);
        samples += w.points.size();
    }
    bands_.push_back(std::move(made));
    if (samples > kKeptSamples)
        for (Wire& w : wires_) std::vector<gp_Pnt2d>().swap(w.points);
    return bands_.back();
}

TopAbs_State TrimClassifier::perform(const gp_Pnt2d& uv, double tolerance) {
    if (trusted_ && wires_.empty()) return TopAbs_IN;
    // Where the kernel does not trust a wire of the face, its exact classifier answers every point.
    const Bands* bands = trusted_ ? &bandsAt(tolerance) : nullptr;
    double u = uv.X(), v = uv.Y();
    // A point of a periodic surface is tried again from the first of its period's copies at or past the
    // face's least parameter, a period on each time, while it is outside.
    const auto firstCopy = [](double x, double least, double period) {
        if (x < least) {
            while (x < least) x += period;
        } else {
            while (x >= least) x -= period;
            x += period;
        }
        return x;
    };
    const double uu = uPeriodic_ ? firstCopy(u, uMin_, uPeriod_) : u;
    const double vv = vPeriodic_ ? firstCopy(v, vMin_, vPeriod_) : v;
    bool uMoved = false, vMoved = false;
    for (;;) {
        const gp_Pnt2d p(u, v);
        TopAbs_State state = TopAbs_UNKNOWN;
        if (bands) {
            int inside = 1;
            for (std::size_t n = 0; n < wires_.size(); ++n) {
                const int side = bands->wires[n].siDans(p);
                if (side == 0) {
                    inside = 0;
                    break;
                }
                if ((side == 1 && wires_[n].orientation == 0) || (side == -1 && wires_[n].orientation == 1)) {
                    inside = -1;
                    break;
                }
            }
            if (inside == 0) {
                BRepClass_FaceClassifier exact;
                exact.Perform(face_, p, std::min(tolerance, 4.0));
                state = exact.State();
            } else {
                state = inside == 1 ? TopAbs_IN : TopAbs_OUT;
            }
        } else {
            BRepClass_FaceClassifier exact;
            exact.Perform(face_, p, tolerance);
            state = exact.State();
        }
        if ((!uPeriodic_ && !vPeriodic_) || state == TopAbs_IN || state == TopAbs_ON) return state;
        if (!uMoved) {
            u = uu;
            uMoved = true;
        } else if (uPeriodic_) {
            u += uPeriod_;
        }
        if (u > uMax_ || !uPeriodic_) {
            if (!vMoved) {
                v = vv;
                vMoved = true;
            } else if (vPeriodic_) {
                v += vPeriod_;
            }
            u = uu;
            if (v > vMax_ || !vPeriodic_) return state;
        }
    }
}

}  // namespace host
