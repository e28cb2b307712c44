// The host's classifier of points against a face's trims answers as the kernel's classifier built at the
// same tolerance: every face of the example and repro parts and of real parts (the enclosure's fillet tori
// among them), points on a grid over the face's parameter range and across its trims, at three tolerances.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <CSLib_Class2d.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "host/geom/occt_impl.h"
#include "host/geom/step_io.h"
#include "host/geom/trim_classifier.h"
#include "support/step_parts.h"

namespace {

using namespace host;

std::vector<gp_Pnt2d> probesOf(const FaceGeom& face) {
    std::vector<gp_Pnt2d> probes;
    const UvBox r = face.uvRange();
    const double du = (r.uMax - r.uMin) * 0.05, dv = (r.vMax - r.vMin) * 0.05;
    constexpr int kGrid = 6;
    for (int i = 0; i <= kGrid; ++i)
        for (int j = 0; j <= kGrid; ++j)
            probes.emplace_back(r.uMin - du + (r.uMax - r.uMin + 2 * du) * i / kGrid,
                                r.vMin - dv + (r.vMax - r.vMin + 2 * dv) * j / kGrid);
    // Across the trims at some ten points of them, spread over every loop.
    std::vector<UV> onTrims;
    for (const TrimLoop& loop : face.trimLoops()) onTrims.insert(onTrims.end(), loop.points.begin(), loop.points.end());
    const std::size_t stride = std::max<std::size_t>(1, onTrims.size() / 10);
    for (std::size_t i = 0; i < onTrims.size(); i += stride)
        for (double d : {-1e-2, -1e-4, -1e-6, 0.0, 1e-6, 1e-4, 1e-2})
            probes.emplace_back(onTrims[i].u + d, onTrims[i].v - d);
    return probes;
}

// Every face's states against the kernel's; the count of faces and of points compared.
struct Compared {
    int faces = 0, points = 0;
};

void expectKernelsStates(const std::string& part, Compared& compared) {
    const StepImport file = importStep(part);
    ASSERT_TRUE(file.ok()) << part << ": " << file.error;
    for (const StepSolid& solid : file.solids)
        for (const FaceGeom& face : solid.solid.faces()) {
            const std::vector<gp_Pnt2d> probes = probesOf(face);
            std::optional<TrimClassifier> ours;
            try {
                ours.emplace(occtFace(face));
            } catch (const Standard_Failure&) {
            }
            ++compared.faces;
            for (double tolerance : {kGeomTol, 1e-4, 0.05}) {
                std::optional<BRepTopAdaptor_FClass2d> kernels;
                try {
                    kernels.emplace(occtFace(face), tolerance);
                } catch (const Standard_Failure&) {
                }
                ASSERT_EQ(ours.has_value(), kernels.has_value()) << part << ": one classifier fails to build";
                if (!ours) break;
                for (const gp_Pnt2d& p : probes) {
                    ASSERT_EQ(ours->perform(p, tolerance), kernels->Perform(p))
                        << part << ", face " << compared.faces << ", tolerance " << tolerance << ", at (" << p.X()
                        << ", " << p.Y() << ")";
                    ++compared.points;
                }
            }
        }
}

TEST(TrimClassifier, StatesAreTheKernelsOnEveryFace) {
    std::vector<std::string> parts;
    for (const char* folder : {"/data/examples", "/tests/data/repros"})
        for (const auto& file : std::filesystem::directory_iterator(std::string(FX_SOURCE_DIR) + folder))
            parts.push_back(file.path().string());
#ifndef FX_SANITIZED
    // Not under the sanitizers, where these two took 10 s of the kernel's classifications for no code of
    // ours the example parts do not run.
    for (const char* name : {"inventor_enclosure_1411k", "rhino_tinymovr_gimbal_bracket"})
        parts.push_back(realPartsDir() + "/" + name + ".step");
#endif
    Compared all;
    for (const std::string& part : parts) {
        Compared one;
        expectKernelsStates(part, one);
        if (HasFatalFailure()) return;
        EXPECT_GT(one.faces, 0) << part;
        all.faces += one.faces;
        all.points += one.points;
    }
    EXPECT_GT(all.points, 100 * all.faces);
}

// A trim whose first half runs over a millionth of a millimetre: its samples there crowd within the point
// tolerance of each other (the kernel drops some of them) or just beyond it (where it keeps them), so the
// sampling is taken again with the kernel's own evaluation. On a plane the samples dropped lie on the
// trim's line, within the bands: this holds the sampling taken again to the kernel's states, not which
// samples it dropped.
TEST(TrimClassifier, ATrimWhoseSamplesCrowdOnAPointIsTheKernels) {
    for (double crawl : {4e-7, 1e-6, 1e-3}) {
        TColgp_Array1OfPnt poles(1, 3);
        poles(1) = gp_Pnt(0, 0, 0), poles(2) = gp_Pnt(crawl, 0, 0), poles(3) = gp_Pnt(10, 0, 0);
        TColStd_Array1OfReal knots(1, 3);
        knots(1) = 0, knots(2) = 0.5, knots(3) = 1;
        TColStd_Array1OfInteger multiplicities(1, 3);
        multiplicities(1) = 2, multiplicities(2) = 1, multiplicities(3) = 2;
        BRepBuilderAPI_MakeWire wire(BRepBuilderAPI_MakeEdge(new Geom_BSplineCurve(poles, knots, multiplicities, 1)),
                                     BRepBuilderAPI_MakeEdge(gp_Pnt(10, 0, 0), gp_Pnt(10, 5, 0)),
                                     BRepBuilderAPI_MakeEdge(gp_Pnt(10, 5, 0), gp_Pnt(0, 5, 0)),
                                     BRepBuilderAPI_MakeEdge(gp_Pnt(0, 5, 0), gp_Pnt(0, 0, 0)));
        const TopoDS_Face face = BRepBuilderAPI_MakeFace(wire.Wire());
        TrimClassifier ours(face);
        for (double tolerance : {kGeomTol, 1e-7})
            for (double x : {-1e-6, 0.0, 2e-7, 5e-7, 1e-6, 1e-3, 5.0, 10.0})
                for (double y : {-1e-6, -1e-7, 0.0, 1e-7, 1e-6, 2.5}) {
                    const gp_Pnt2d p(x, y);
                    EXPECT_EQ(ours.perform(p, tolerance), BRepTopAdaptor_FClass2d(face, tolerance).Perform(p))
                        << "crawl " << crawl << ", tolerance " << tolerance << ", at (" << x << ", " << y << ")";
                }
    }
}

// A face of so many trims that its classifier lets its samples go once a tolerance's bands are made, and
// samples them again for the next: 900 holes in a plate's face, asked at three tolerances in turn.
TEST(TrimClassifier, AFaceOfVeryManyTrimsIsTheKernelsAtEachTolerance) {
    BRepBuilderAPI_MakeFace plate(gp_Pln(), -100, 100, -100, 100);
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j) {
            const gp_Circ rim(gp_Ax2(gp_Pnt(-87 + 6 * i, -87 + 6 * j, 0), gp::DZ()), 2);
            plate.Add(TopoDS::Wire(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(rim)).Wire().Reversed()));
        }
    const TopoDS_Face face = plate.Face();
    TrimClassifier ours(face);
    for (double tolerance : {kGeomTol, 1e-3, 0.5}) {
        const BRepTopAdaptor_FClass2d kernels(face, tolerance);
        for (double x : {-99.0, -87.0, -85.0, -85.0 + 1e-6, -85.2, -84.9, 0.0, 3.0, 5.0, 99.5, 100.0, 101.0})
            for (double y : {-87.0, -86.0, -85.5, 0.0, 1.0, 3.0})
                EXPECT_EQ(ours.perform(gp_Pnt2d(x, y), tolerance), kernels.Perform(gp_Pnt2d(x, y)))
                    << "tolerance " << tolerance << ", at (" << x << ", " << y << ")";
    }
}

// The polygon test against the kernel's, on the points where its answer turns: every vertex and edge middle,
// and points a band's width (and a hair either side of it) off them, each asked twice: the first question
// makes the polygon's index. Rows: a fine circle, a comb of tall teeth (edges spanning many rows), a sliver, a box
// too narrow to be scaled, and bands wider than the polygon.
TEST(TrimClassifier, ThePolygonTestIsTheKernels) {
    struct ROW {
        const char* name;
        std::vector<gp_Pnt2d> points;
        double tolU, tolV;
    };
    const auto circle = [](int n, double r) {
        std::vector<gp_Pnt2d> p;
        for (int i = 0; i < n; ++i) p.emplace_back(r * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n));
        return p;
    };
    std::vector<gp_Pnt2d> comb;
    for (int i = 0; i < 200; ++i) comb.emplace_back(i * 0.1, i % 2 ? 5.0 : 0.2 * (i % 7));
    comb.emplace_back(20, -1);
    comb.emplace_back(0, -1);
    const std::vector<gp_Pnt2d> sliver{{0, 0}, {10, 1e-6}, {20, 0}, {10, 2e-6}};
    std::vector<gp_Pnt2d> narrow;
    for (int i = 0; i < 50; ++i) narrow.emplace_back(3 + 5e-11 * (i % 2), i * 0.2);
    const ROW rows[] = {{"circle", circle(240, 7), 1e-4, 2e-4}, {"circle, no band", circle(300, 1), 0, 0},
                        {"comb", comb, 1e-3, 1e-3},          {"sliver", sliver, 1e-7, 1e-7},
                        {"narrow box", narrow, 1e-12, 1e-3}, {"wide bands", circle(200, 1), 0.5, 3}};
    for (const ROW& row : rows) {
        double uMin = 1e300, vMin = 1e300, uMax = -1e300, vMax = -1e300;
        for (const gp_Pnt2d& p : row.points) {
            uMin = std::min(uMin, p.X()), uMax = std::max(uMax, p.X());
            vMin = std::min(vMin, p.Y()), vMax = std::max(vMax, p.Y());
        }
        const TColgp_Array1OfPnt2d array(row.points.front(), 1, static_cast<int>(row.points.size()));
        const CSLib_Class2d kernel(array, row.tolU, row.tolV, uMin, vMin, uMax, vMax);
        const TrimPolygon ours(row.points, row.tolU, row.tolV, uMin, vMin, uMax, vMax);
        std::vector<gp_Pnt2d> probes;
        for (std::size_t i = 0; i < row.points.size(); ++i) {
            const gp_Pnt2d& a = row.points[i];
            const gp_Pnt2d& b = row.points[(i + 1) % row.points.size()];
            for (const gp_Pnt2d& at : {a, gp_Pnt2d((a.X() + b.X()) / 2, (a.Y() + b.Y()) / 2)})
                for (const double f : {0.0, 1 - 1e-9, 1.0, 1 + 1e-9, 2.0})
                    for (const auto& [su, sv] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}})
                        probes.emplace_back(at.X() + su * f * row.tolU, at.Y() + sv * f * row.tolV);
        }
        int differ = 0;
        for (int ask = 0; ask < 2; ++ask)
            for (const gp_Pnt2d& p : probes) differ += ours.siDans(p) != kernel.SiDans(p);
        EXPECT_EQ(differ, 0) << row.name << ": " << probes.size() << " points asked twice";
    }
}

}  // namespace
