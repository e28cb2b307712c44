// Operation generation on trees made by hand in a loaded plug-in: depths by tool type, the kinds the settings
// leave out, host groups per run of a tool type, the cuts into host operations, the milled kinds (one circle
// mill per hole, a contour's circle narrowed by the taper), the reamed half that waits for its drill, the
// question about unreachable holes, the tool plane from a group note or a level point, a second generation
// that leaves nothing of the first, and each tool type held as its shape along its path against the solids.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "host/api.h"
#include "host/builder/part_builder.h"
#include "host/geom/surface_entities.h"
#include "host/state.h"
#include "plugin/base/globals.h"
#include "plugin/cycle/main_menu.h"
#include "plugin/model/host_blocks.h"
#include "plugin/model/ope_list.h"
#include "plugin/model/process_ope.h"
#include "plugin/model/process_tree_fields.h"
#include "plugin/model/tool_records.h"
#include "plugin/model/tree.h"
#include "plugin/model/work_records.h"
#include "plugin/services/tooling.h"
#include "plugin/tooling/host_operation.h"
#include "support/frame_hold.h"
#include "support/plugin_fixture.h"
#include "support/tool_shapes.h"

namespace {

constexpr double kDeg = std::numbers::pi / 180;
constexpr int kCircleCycle = 20, kContourCycle = 21, kHelixCycle = 22, kThreadCycle = 23;   // the milled entries

class GenerationTest : public PluginFixture {
protected:
    void SetUp() override {
        PluginFixture::SetUp();
        loadAndCloseOnce();
        PRM_SETTINGS& s = g_globals->settings;
        s.drillingListOn = 0;
        s.machiningTimeListOn = 0;
        s.initialHeight = 0;
        s.clearanceAddition = 5;
        s.retractHeight = 2;
    }
    void TearDown() override {
        // The records are the test's own.
        g_records->viewsTree = nullptr;
        freeGenOpGroupList(g_records->genOpGroups);
        g_records->genOpGroups = nullptr;
        g_records->genOpGroupCount = 0;
        PluginFixture::TearDown();
    }

    VIEW_LIST* view(int number, std::int16_t group = 0) {
        VIEW_LIST& v = views.emplace_back();
        v.viewNumber = static_cast<std::int16_t>(number);
        v.groupNumber = group;
        v.selected = 1;
        EXPECT_EQ(get_view_matrix(number, v.matrix), 1);
        if (views.size() > 1) {
            views[views.size() - 2].next = &v;
            v.prev = &views[views.size() - 2];
        }
        g_records->viewsTree = &views.front();
        return &v;
    }
    // A hole at (x, y) of the view with its mouth at z (view coordinates), on.
    POINT_LIST* hole(VIEW_LIST* v, double x, double y, double z = 0, const char* description = "") {
        POINT_LIST& p = points.emplace_back();
        p.view = v;
        p.id = static_cast<std::int32_t>(points.size());
        p.ptView[0] = x;
        p.ptView[1] = y;
        p.ptView[2] = z;
        double t[3][3];
        transpose_matrix_33(v->matrix, t);
        mul_mat_vector(t, p.ptView, p.ptUniv);
        p.selected = p.treeChecked = p.selected2 = 1;
        p.noProblem = 1;
        setFieldText(p.description, description);
        POINT_LIST** link = &v->firstPoint;
        while (*link) {
            p.prev = *link;
            link = &(*link)->next;
        }
        *link = &p;
        ++v->pointCount;
        return &p;
    }
    // An operation of the hole: tool type, cycle, tool (index into `tools`), top and bottom (view Z).
    OPE_LIST* op(POINT_LIST* p, int type, int cycle, int tool, double zSup, double zInf) {
        OPE_LIST& o = opes.emplace_back();
        o.point = p;
        o.view = p->view;
        o.active = 1;
        o.toolType = static_cast<std::uint32_t>(type);
        o.cycle = static_cast<std::uint32_t>(cycle);
        o.toolIndex = tool;
        o.zSup = zSup;
        o.zInf = zInf;
        o.toolDiam = tools.at(static_cast<std::size_t>(tool)).diameter;
        OPE_LIST** link = &p->opeList;
        while (*link) {
            o.prev = *link;
            link = &(*link)->next;
        }
        *link = &o;
        return &o;
    }
    int tool(int type, double diameter, const char* name, double angle = 0) {
        tp_tool t;
        t.type = static_cast<std::int16_t>(type);
        t.diameter = diameter;
        t.angle = angle;
        t.slot = static_cast<std::int32_t>(200 + tools.size());
        t.number = t.slot;
        t.spindle = 1000;
        t.feeds[0] = t.feeds[1] = t.feeds[2] = 100;
        std::snprintf(t.name, sizeof t.name, "%s", name);
        tools.push_back(t);
        return static_cast<int>(tools.size()) - 1;
    }
    // One sequence entry of the view's toolpath group with the operations in this order.
    void sequenceOf(VIEW_LIST* v, std::vector<OPE_LIST*> ops) {
        FULL_TOOLS_SEQ e;
        e.view = v;
        e.viewCount = 1;
        e.opes = std::move(ops);
        e.tools = &tools;
        sequence.push_back(std::move(e));
    }
    int generate(std::uint32_t flags = 0xFFFFFFFFu, const std::string& group = "", std::uint8_t keep = 0) {
        return createTreeProcessOperations(&flags, sequence, 0, group, keep);
    }

    static std::vector<operation> hostOps() {
        std::vector<operation> all;
        TpPartOpList& list = TpMainOpMgr().GetMainOpList();
        for (int i = 0; i < list.GetSize(); ++i) all.push_back(*list.GetAt(i));
        return all;
    }
    static std::vector<std::string> generatedGroups() {
        std::vector<std::string> names;
        for (const GEN_OP_GROUP* g = g_records->genOpGroups; g; g = g->next) names.push_back(g->name);
        return names;
    }
    static int drillPointsOnFormsLevel() {
        int n = 0;
        for (const ent& e : host::allEntities())
            n += e.type == kEntPoint && e.level == g_globals->settings.formsLevel && e.color == 12 ? 1 : 0;
        return n;
    }

    std::deque<VIEW_LIST> views;
    std::deque<POINT_LIST> points;
    std::deque<OPE_LIST> opes;
    std::vector<tp_tool> tools;
    std::vector<FULL_TOOLS_SEQ> sequence;
};

TEST_F(GenerationTest, TheDepthOfEachToolTypeIsMeasuredFromTheHolesMouth) {
    VIEW_LIST* v = view(1);
    POINT_LIST* p = hole(v, 0, 0, 10);
    const int drill = tool(3, 8, "drill", 118);
    struct Case {
        int type;
        double zSup, zInf, brkthr, thread;
        std::uint8_t through, tipCompensation;
        double depth;
    };
    const double tip = 4 / std::tan(59 * kDeg);
    const Case cases[] = {
        {2, 10, 8, 0, 0, 0, 0, -2},             // spot drill: bottom - mouth
        {3, 10, -5, 1, 0, 1, 0, -15},           // drill: the host adds its tip
        {3, 10, -5, 1, 0, 1, 1, -15 - tip},     // ... its tip taken off here when asked
        {4, 10, 0, 1.5, 0, 1, 0, -11.5},        // through tap without a thread length: its breakthrough
        {4, 10, 0, 1.5, 0, 0, 0, -10},          // blind tap: no allowance kept
        {5, 10, 0, 0, 6, 0, 0, -6},             // a thread shorter than the tap's reach: the thread's end
        {6, 10, 2, 0.5, 0, 1, 0, -8.5},         // reamer through
        {17, 8, 4, 0, 0, 0, 0, -4},             // conical mill: from its own top
        {13, 10, 0, 0, 0, 0, 0, 0},             // pocketing, facing: no depth
        {18, 10, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        OPE_LIST* o = op(p, c.type, 0, drill, c.zSup, c.zInf);
        o->brkthr = c.brkthr;
        o->threadDepth = c.thread;
        o->through = c.through;
        EXPECT_NEAR(operationDepth(*o, tools[0], c.tipCompensation), c.depth, 1e-3);
    }
}

TEST_F(GenerationTest, TheSettingsLeaveKindsOut) {
    struct Case {
        std::int16_t extent, skipTaps, skipReams;
        std::vector<int> enabled;   // of types 1 to 8
    };
    const Case cases[] = {
        {0, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
        {1, 0, 0, {1, 2}},
        {2, 0, 0, {1, 2, 3}},
        {0, 1, 0, {1, 2, 3, 6, 7, 8}},
        {0, 0, 1, {1, 2, 3, 4, 5, 8}},
    };
    PRM_SETTINGS& s = g_globals->settings;
    for (const Case& c : cases) {
        s.machiningExtent = c.extent;
        s.skipTapping = c.skipTaps;
        s.skipReaming = c.skipReams;
        std::vector<int> enabled;
        for (int t = 1; t <= 8; ++t)
            if (isOperationKindEnabled(t)) enabled.push_back(t);
        EXPECT_EQ(enabled, c.enabled) << c.extent << c.skipTaps << c.skipReams;
    }
}

// Spot drills then drills then taps: a group per run of a tool type, named by the machine group, the run's
// number, the toolpath group, the view and the type. Taps left out by the settings make no group and no
// operation, and the drilling list still lists them.
TEST_F(GenerationTest, EachRunOfAToolTypeGetsAGroupAndLeftOutKindsGetNone) {
    VIEW_LIST* v = view(1, 3);
    const int spot = tool(2, 10, "spot", 90), drill = tool(3, 6.8, "drill", 118), tap = tool(4, 8, "tap");
    POINT_LIST* a = hole(v, 0, 0, 0, "A");
    POINT_LIST* b = hole(v, 30, 0, 0, "B");
    std::vector<OPE_LIST*> order;
    for (POINT_LIST* p : {a, b}) order.push_back(op(p, 2, 0, spot, 0, -2));
    for (POINT_LIST* p : {a, b}) order.push_back(op(p, 3, 1, drill, 0, -15));
    for (POINT_LIST* p : {a, b}) order.push_back(op(p, 4, 3, tap, 0, -12));
    sequenceOf(v, order);
    g_globals->settings.skipTapping = 1;
    g_globals->settings.drillingListOn = 1;
    ASSERT_EQ(generate(), 0);
    const std::string root = std::to_string(host::kMachineGroupId);
    const std::vector<std::string> names = generatedGroups();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].rfind(root + "01 (Group 3) ", 0), 0u) << names[0];
    EXPECT_EQ(names[0].substr(names[0].size() - 13), "Spot drilling");
    EXPECT_EQ(names[1].rfind(root + "02 (Group 3) ", 0), 0u) << names[1];
    const std::vector<operation> made = hostOps();
    ASSERT_EQ(made.size(), 2u);   // one spot and one drill operation, each over both holes
    EXPECT_EQ(made[0].groupId, static_cast<std::int32_t>(opGroupIdByName(names[0])));
    EXPECT_EQ(made[1].groupId, static_cast<std::int32_t>(opGroupIdByName(names[1])));
    EXPECT_EQ(made[1].geomPoints, 2);
    const std::string list = plat::readFile(g_globals->settings.drillingListFile).value_or("");
    EXPECT_NE(list.find("Tap RH"), std::string::npos) << list;
}

TEST_F(GenerationTest, WithAGroupNameEverythingGoesIntoThatGroupAndNoRecordIsKept) {
    VIEW_LIST* v = view(1);
    const int spot = tool(2, 10, "spot", 90), drill = tool(3, 6.8, "drill", 118);
    POINT_LIST* a = hole(v, 0, 0);
    sequenceOf(v, {op(a, 2, 0, spot, 0, -2), op(a, 3, 1, drill, 0, -10)});
    ASSERT_EQ(generate(0xFFFFFFFFu, "Chosen", 1), 0);
    const std::uint32_t id = opGroupIdByName("Chosen");
    ASSERT_NE(id, 0u);
    for (const operation& o : hostOps()) EXPECT_EQ(o.groupId, static_cast<std::int32_t>(id));
    EXPECT_EQ(hostOps().size(), 2u);
    EXPECT_TRUE(generatedGroups().empty());
}

// The frame is held from drawing while the operations are made and drawn again before their toolpaths are
// worked out.
TEST_F(GenerationTest, TheFrameIsHeldWhileTheOperationsAreMade) {
    VIEW_LIST* v = view(1);
    const int drill = tool(3, 6.8, "drill", 118);
    sequenceOf(v, {op(hole(v, 0, 0), 3, 1, drill, 0, -10), op(hole(v, 30, 0), 3, 1, drill, 0, -20)});
    int result = -1;
    EXPECT_EQ(frameHoldsAt({"host.op add", "host.op regenerate"}, [&] { result = generate(); }),
              (std::vector<std::string>{"host.op add held", "host.op regenerate drawn"}));
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(plat::windowUpdateLocked());
}

// The points of one tool become one host operation while their heights, cycle and breakthrough agree; a
// hole deeper below its mouth, or another cycle, starts another.
TEST_F(GenerationTest, PointsOfOneToolAreCutWhereTheirOperationsDiffer) {
    VIEW_LIST* v = view(1);
    const int drill = tool(3, 6.8, "drill", 118);
    POINT_LIST* a = hole(v, 0, 0, 0);
    POINT_LIST* b = hole(v, 20, 0, 5);    // 5 higher, as deep below its own mouth: with a
    POINT_LIST* c = hole(v, 40, 0, 0);    // deeper
    POINT_LIST* d = hole(v, 60, 0, 0);    // as deep as c, another cycle
    sequenceOf(v, {op(a, 3, 1, drill, 0, -10), op(b, 3, 1, drill, 5, -5), op(c, 3, 1, drill, 0, -14),
                   op(d, 3, 0, drill, 0, -14)});
    ASSERT_EQ(generate(), 0);
    const std::vector<operation> made = hostOps();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].geomPoints, 2);
    EXPECT_DOUBLE_EQ(made[0].depth, -10);
    EXPECT_DOUBLE_EQ(made[1].depth, -14);
    EXPECT_EQ(made[1].cycle, 1);
    EXPECT_EQ(made[2].cycle, 0);
    EXPECT_EQ(made[2].geomPoints, 1);
    // The clearance stays 5 above the view's highest top, here the tree's own clearance Z of 0.
    EXPECT_DOUBLE_EQ(made[0].clearance, 5);
}

TEST_F(GenerationTest, OneCircleMillPerHoleWhenTheSettingsSaySo) {
    VIEW_LIST* v = view(1);
    const int mill = tool(10, 8, "mill");
    PROCESS_OPE def{};
    opeSet(def, process_ope::milledKind, std::int16_t{1});
    def.set<double>(process_ope::circleMillBlock + op_circle_layout::circleDiameter, 14.0);
    std::vector<OPE_LIST*> order;
    for (double x : {0.0, 30.0, 60.0}) {
        OPE_LIST* o = op(hole(v, x, 0), 10, kCircleCycle, mill, 0, -6);
        o->milledDiam = 14;
        o->processOpe = std::make_shared<PROCESS_OPE>(def);
        order.push_back(o);
    }
    sequenceOf(v, order);
    g_globals->settings.circleMillPerHole = 1;
    ASSERT_EQ(generate(), 0);
    const std::vector<operation> made = hostOps();
    ASSERT_EQ(made.size(), 3u);
    std::vector<double> centres;
    for (const operation& o : made) {
        EXPECT_EQ(o.code, 18);
        EXPECT_EQ(o.singlePointOn, 1);
        EXPECT_EQ(o.singlePointCount, 1);
        EXPECT_DOUBLE_EQ(o.singlePointValues[0], 14);
        EXPECT_EQ(o.geomPoints, 1);
        EXPECT_EQ(o.nciValid, 1) << "every operation made is regenerated, not only the last";
        centres.push_back(o.singlePointCentre[0]);
    }
    std::sort(centres.begin(), centres.end());
    EXPECT_EQ(centres, (std::vector<double>{0, 30, 60}));

    g_globals->settings.circleMillPerHole = 0;
    ASSERT_EQ(generate(), 0);
    ASSERT_EQ(hostOps().size(), 1u);
    EXPECT_EQ(hostOps()[0].geomPoints, 3);
}

// A contour's circle stands at the operation's top; a wall tapered by more than 0.05 degree narrows it by
// tan(taper) x 2 x (mouth - top).
TEST_F(GenerationTest, AContoursCircleIsNarrowedByItsTaper) {
    const int mill = tool(10, 6, "mill");
    struct Case {
        double taper, radius;
    };
    const Case cases[] = {{10 * kDeg, (20 - std::tan(10 * kDeg) * 2 * 2) / 2}, {0.04 * kDeg, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taper);
        views.clear();
        points.clear();
        opes.clear();
        sequence.clear();
        VIEW_LIST* v = view(1);
        PROCESS_OPE def{};
        opeSet(def, process_ope::milledKind, std::int16_t{2});
        OPE_LIST* o = op(hole(v, 5, 5, 0), 10, kContourCycle, mill, -2, -8);
        o->milledDiam = 20;
        o->coneAngle = c.taper;
        o->processOpe = std::make_shared<PROCESS_OPE>(def);
        sequenceOf(v, {o});
        ASSERT_EQ(generate(), 0);
        ASSERT_EQ(hostOps().size(), 1u);
        const operation made = hostOps()[0];
        EXPECT_EQ(made.code, 1);
        EXPECT_EQ(made.geomPoints, 0);   // the point is in the chain, not attached
        const std::string dump = host::dumpOperation(made.id);
        EXPECT_NE(dump.find("chain 1 closed=0"), std::string::npos) << dump;
        const std::size_t at = dump.find("c=(5,5,-2) r=");
        ASSERT_NE(at, std::string::npos) << dump;
        EXPECT_NEAR(std::stod(dump.substr(at + 13)), c.radius, 1e-9);
    }
}

// A reamer on the end a reaming split moved to the other side waits for the drill of the hole's other half:
// before it, the user is told (line 144) and no reaming is made; after it, the reaming is made.
TEST_F(GenerationTest, TheReamedHalfWaitsForItsDrill) {
    const int drill = tool(3, 9.8, "drill", 118), reamer = tool(6, 10, "reamer");
    for (const bool drillFirst : {false, true}) {
        SCOPED_TRACE(drillFirst);
        views.clear();
        points.clear();
        opes.clear();
        sequence.clear();
        VIEW_LIST* top = view(1, 0);
        VIEW_LIST* bottom = view(4, 1);
        POINT_LIST* kept = hole(top, 10, 10, 0, "kept half");
        POINT_LIST* reamed = hole(bottom, -10, 10, -20, "reamed half");
        reamed->reamPart = 1;
        reamed->reamPartnerId = kept->id;
        kept->reamPartnerId = reamed->id;
        OPE_LIST* drilling = op(kept, 3, 1, drill, 0, -20);
        OPE_LIST* reaming = op(reamed, 6, 4, reamer, -20, -30);
        if (drillFirst) {
            sequenceOf(top, {drilling});
            sequenceOf(bottom, {reaming});
        } else {
            sequenceOf(bottom, {reaming});
            sequenceOf(top, {drilling});
            script().answer(plat::IDOK);
        }
        plat::driver().transcript().clear();
        ASSERT_EQ(generate(), 0);
        expectScriptPlayed();
        std::vector<int> types;   // the first round's operations went with its groups
        for (const operation& o : hostOps()) types.push_back(o.toolType);
        EXPECT_EQ(types, drillFirst ? (std::vector<int>{3, 6}) : (std::vector<int>{3}));
        EXPECT_EQ(count("reamed half"), drillFirst ? 0 : 1);
    }
}

// Holes that cannot be reached from their side: Yes makes them, No leaves them out for this generation even
// where the filter shows another of their states (a tool made for them), and Cancel makes nothing and
// changes nothing.
TEST_F(GenerationTest, TheUserSaysWhetherUnreachableHolesAreMade) {
    VIEW_LIST* v = view(1);
    const int drill = tool(3, 5, "drill", 118);
    POINT_LIST* reachable = hole(v, 0, 0);
    POINT_LIST* unreachable = hole(v, 20, 0);
    unreachable->notAccessible = 1;
    unreachable->toolCreated = 1;
    unreachable->noProblem = 0;
    sequenceOf(v, {op(reachable, 3, 0, drill, 0, -5), op(unreachable, 3, 0, drill, 0, -5)});
    g_records->runStats.stateCount5 = 1;
    struct Case {
        int answer, result;
        std::size_t points;
    };
    for (const Case& c : {Case{plat::IDYES, 0, 2}, Case{plat::IDNO, 0, 1}, Case{plat::IDCANCEL, 1, 0}}) {
        SCOPED_TRACE(c.answer);
        script().answer(c.answer);
        std::uint32_t flags = kStateNoProblem | kStateNotAccessible | kStateToolCreated;
        const int points = [&] {
            const int r = createTreeProcessOperations(&flags, sequence, 0, "", 0);
            EXPECT_EQ(r, c.result);
            int n = 0;
            for (const operation& o : hostOps()) n += o.geomPoints;
            return n;
        }();
        expectScriptPlayed();
        EXPECT_EQ(static_cast<std::size_t>(points), c.points);
        EXPECT_EQ(flags, kStateNoProblem | kStateNotAccessible | kStateToolCreated);
        EXPECT_EQ(unreachable->selected2, 1);
        if (c.answer == plat::IDCANCEL) {
            EXPECT_TRUE(hostOps().empty());
        } else {
            EXPECT_EQ(count("1 holes cannot be reached from their side"), 1);
        }
        plat::driver().transcript().clear();
        cleanGeneratedGroups(0);
    }
}

// The tool plane's origin comes from the view's group note, or from the point on the operation's level when
// the settings say so; a named view with the view's matrix and that origin is made once ("- TP origin") and
// the clearance is measured from the origin.
TEST_F(GenerationTest, TheOriginComesFromTheGroupNoteOrTheLevelPoint) {
    VIEW_LIST* v = view(1);
    const int drill = tool(3, 5, "drill", 118);
    POINT_LIST* a = hole(v, 10, 10, 12);
    OPE_LIST* o = op(a, 3, 0, drill, 12, 2);
    o->clearanceZ = 12;
    sequenceOf(v, {o});

    // No note: the top view's own named view, at the world's origin.
    ASSERT_EQ(generate(), 0);
    EXPECT_EQ(hostOps()[0].toolPlaneView, 1);
    EXPECT_DOUBLE_EQ(hostOps()[0].clearance, 17);

    script().point(0, 0, 12);
    placeGroupNote(v);
    double at[3];
    ASSERT_EQ(findGroupNotes(v, at), 1);
    EXPECT_DOUBLE_EQ(at[2], 12);
    const std::size_t named = NamedViews.size();
    ASSERT_EQ(generate(), 0);
    ASSERT_EQ(NamedViews.size(), named + 1);
    EXPECT_EQ(std::string(NamedViews.back().name), "TOP - TP origin " + std::to_string(NamedViews.back().id));
    operation made = hostOps()[0];
    EXPECT_EQ(made.toolPlaneView, static_cast<std::int16_t>(NamedViews.back().id));
    EXPECT_DOUBLE_EQ(made.planeOrigin[2], 12);
    EXPECT_DOUBLE_EQ(made.clearance, 5);
    // Again: the view made for that origin is taken, none is made.
    ASSERT_EQ(generate(), 0);
    EXPECT_EQ(NamedViews.size(), named + 1);

    // A point on the operation's level (level 0) moves the origin when the settings ask for it.
    ent point{};
    point.type = kEntPoint;
    point.pt.pt = {0, 0, 20};
    char ok = 0;
    store_ent(&point, nullptr, 0, 3, 0, main_attrib, &ok);
    ASSERT_EQ(ok, 1);
    g_globals->settings.originFromLevelPoint = 1;
    ASSERT_EQ(generate(), 0);
    made = hostOps()[0];
    EXPECT_EQ(made.levelOriginOn, 1);
    EXPECT_DOUBLE_EQ(made.planeOrigin[2], 20);
    // The origin stands above the view's highest hole top and its margin: the clearance is the plane's own.
    EXPECT_DOUBLE_EQ(made.clearance, 0);
    EXPECT_EQ(NamedViews.size(), named + 2);
}

// A second generation removes the first one's groups, operations, unused tools and drill points and makes
// the same again; the host's ids are new, nothing else differs.
TEST_F(GenerationTest, ASecondGenerationMakesWhatTheFirstMade) {
    VIEW_LIST* v = view(1);
    const int spot = tool(2, 10, "spot", 90), drill = tool(3, 6.8, "drill", 118);
    std::vector<OPE_LIST*> order;
    std::vector<POINT_LIST*> holes;
    for (double x : {0.0, 40.0, 20.0}) holes.push_back(hole(v, x, 0));
    for (POINT_LIST* p : holes) order.push_back(op(p, 2, 0, spot, 0, -2));
    for (POINT_LIST* p : holes) order.push_back(op(p, 3, 1, drill, 0, -10));
    sequenceOf(v, order);
    const auto shape = [] {
        std::vector<std::string> s;
        for (const operation& o : hostOps()) {
            const std::string dump = host::dumpOperation(o.id);
            s.push_back(dump.substr(dump.find('\n')));   // all but the ids of its first line
        }
        return s;
    };
    ASSERT_EQ(generate(), 0);
    const std::vector<std::string> first = shape();
    const std::vector<std::string> firstGroups = generatedGroups();
    const int points = drillPointsOnFormsLevel();
    const int tools = TpMainToolMgr().GetMainMillToolList().GetSize();
    ASSERT_EQ(generate(), 0);
    EXPECT_EQ(generatedGroups(), firstGroups);
    EXPECT_EQ(drillPointsOnFormsLevel(), points);
    EXPECT_EQ(TpMainToolMgr().GetMainMillToolList().GetSize(), tools);
    const std::vector<std::string> second = shape();
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        // The points' entities are new: compare what is not their ids.
        std::string a = first[i], b = second[i];
        EXPECT_EQ(a.size(), b.size());
        EXPECT_EQ(std::count(a.begin(), a.end(), '\n'), std::count(b.begin(), b.end(), '\n'));
        EXPECT_EQ(a.substr(0, a.find("  point ")), b.substr(0, b.find("  point "))) << i;
        EXPECT_EQ(a.substr(a.find("  toolpath")), b.substr(b.find("  toolpath"))) << i;
    }
}


namespace hb = host::builder;

// A tool of one type on one hole of an assembly: a block 60 x 60 x 20 with the hole at (30, 30) down from its
// top (z 20) and another solid, the assembly as built or turned about the hole's axis or across it.
struct SHAPE_CASE {
    const char* name;
    std::function<std::vector<hb::BuiltPart>()> solids;
    tp_tool tool;
    int cycle;                    // 0 a drill cycle; kCircleCycle ... a milled kind
    double depth;                 // below the mouth, of the operation's bottom
    int met;                      // the solid the tool would run into, 0 none
    double milled = 0;            // the milled diameter, the circle's or the helix's
    double pitch = 0;
    std::uint8_t through = 0;
};

constexpr host::Vec3 kHoleCentre{30, 30, 10};
hb::BuiltPart blockWith(hb::HoleSpec hole) { return hb::PartBuilder::block({60, 60, 20}).hole(std::move(hole)).build(); }
hb::BuiltPart countersinkD16() { return blockWith(hb::countersunk("c", {30, 30, 20}, {0, 0, -1}, 6.6, 16, 90)); }
hb::BuiltPart counterboreD30() { return blockWith(hb::counterbored("c", {30, 30, 20}, {0, 0, -1}, 6, 30, 5)); }
hb::BuiltPart throughD(double d) { return blockWith(hb::throughHole("t", {30, 30, 20}, {0, 0, -1}, d)); }
hb::BuiltPart oRing() { return hb::ringPart({30, 30, 17 + std::sqrt(2.0)}, {0, 0, 1}, 5, 1); }
// A screw's head D10 x 4 on the top, its edge `gap` beyond `rim` from the hole's axis.
hb::BuiltPart head(double rim, double gap) {
    return hb::PartBuilder::bar({{35 + rim + gap, 30, 20}, {0, 0, 1}, 10, 4, 0}).build();
}
// A D2 pin lying across over the mouth, 3 off the axis.
hb::BuiltPart pinOver() { return hb::PartBuilder::bar({{20, 33, 25}, {1, 0, 0}, 2, 20, 0}).build(); }

// Each tool type the tables, the library or a made tool can give is held as the solid of revolution its record
// gives, swept down its path: a spot or centre drill's cone below the mouth and a thread's crests are what the
// process takes; a countersink or chamfer mill whole, widening over the mouth, a conical mill's cone over the
// height it cuts, then straight; a ball's end as round as it is; a milled hole's tool round the circle its path
// goes, from the clearance down.
TEST_F(GenerationTest, EachToolIsHeldAsItsShapeAlongItsPath) {
    const auto with = [](std::function<hb::BuiltPart()> hole, std::function<hb::BuiltPart()> other) {
        return [hole, other] { return other ? std::vector{hole(), other()} : std::vector{hole()}; };
    };
    const auto ring = [] { return oRing(); };
    const auto nearHead = [] { return head(8, 0.5); };
    const auto farHead = [] { return head(8, 5); };
    const auto rimHeadOverTheCountersink = [] { return head(8, -0.5); };
    const auto rimHead = [] { return head(15, -0.1); };
    const auto offHead = [] { return head(15, 0.05); };
    const auto pin = [] { return pinOver(); };
    const std::function<hb::BuiltPart()> none;
    const auto cs = [] { return countersinkD16(); };
    const auto cb = [] { return counterboreD30(); };
    const auto tapped = [] { return throughD(6.8); };
    const SHAPE_CASE cases[] = {
        {"spot drill, ring", with(cs, ring), shapedTool(2, 16, 90), 0, 8, 0},
        {"spot drill, head", with(cs, nearHead), shapedTool(2, 16, 90), 0, 8, 0},
        {"centre drill, ring", with(cs, ring), shapedTool(1, 16, 90), 0, 8, 0},
        {"countersink, ring", with(cs, ring), shapedTool(9, 16, 90), 0, 8, 2},
        {"countersink, head", with(cs, nearHead), shapedTool(9, 16, 90), 0, 8, 0},
        {"chamfer mill, ring", with(cs, ring), shapedTool(12, 20, 45, 10, 0, 6.6), 0, 4.7, 2},
        {"chamfer mill, head", with(cs, nearHead), shapedTool(12, 20, 45, 10, 0, 6.6), 0, 4.7, 2},
        {"chamfer mill, far head", with(cs, farHead), shapedTool(12, 20, 45, 10, 0, 6.6), 0, 4.7, 0},
        {"conical mill, ring", with(cs, ring), shapedTool(17, 6.6, 45, 11.3), 0, 4.7, 2},
        // The cone rises over the countersink's 4.7, D16 at the mouth, then goes straight up.
        {"conical mill, head over the rim", with(cs, rimHeadOverTheCountersink), shapedTool(17, 6.6, 45, 11.3), 0, 4.7, 2},
        {"conical mill, head", with(cs, nearHead), shapedTool(17, 6.6, 45, 11.3), 0, 4.7, 0},
        {"drill, ring", with(cs, ring), shapedTool(3, 6.6, 118), 0, 20, 0, 0, 0, 1},
        {"end mill, head over the rim", with(cb, rimHead), shapedTool(10, 30), 0, 5, 2},
        {"end mill, head off the rim", with(cb, offHead), shapedTool(10, 30), 0, 5, 0},
        {"counterbore, head over the rim", with(cb, rimHead), shapedTool(8, 30), 0, 5, 2},
        {"boring bar, head over the rim", with(cb, rimHead), shapedTool(7, 30), 0, 5, 2},
        {"bull nose, head over the rim", with(cb, rimHead), shapedTool(19, 30, 0, 20, 2), 0, 5, 2},
        {"bull nose, head off the rim", with(cb, offHead), shapedTool(19, 30, 0, 20, 2), 0, 5, 0},
        // 5 down, the ball is 13.75 across at the head's top, 4 over the mouth.
        {"ball end, head over the rim", with(cb, rimHead), shapedTool(11, 30, 0, 20, 15), 0, 5, 0},
        {"reamer, head over the rim", with(cb, rimHead), shapedTool(6, 6), 0, 20, 0, 0, 0, 1},
        {"circle mill, head over the rim", with(cb, rimHead), shapedTool(10, 10), kCircleCycle, 5, 2, 30},
        {"circle mill, head off the rim", with(cb, offHead), shapedTool(10, 10), kCircleCycle, 5, 0, 30},
        {"circle mill, pin over the mouth", with(cb, pin), shapedTool(10, 10), kCircleCycle, 5, 2, 30},
        {"helix bore, head over the rim", with(cb, rimHead), shapedTool(10, 10), kHelixCycle, 5, 2, 30},
        {"contour, head over the rim", with(cb, rimHead), shapedTool(10, 10), kContourCycle, 5, 2, 30},
        {"contour, head off the rim", with(cb, offHead), shapedTool(10, 10), kContourCycle, 5, 0, 30},
        {"tap M8", with(tapped, none), shapedTool(4, 8), 0, 20, 0, 0, 1.25, 1},
        {"thread mill M8", with(tapped, none), shapedTool(10, 6), kThreadCycle, 20, 0, 8, 1.25, 1},
        {"thread mill M8, pin over the mouth", with(tapped, pin), shapedTool(10, 6), kThreadCycle, 20, 2, 8, 1.25, 1},
    };
    struct TURN {
        host::Vec3 about;
        double degrees;
    };
    for (const TURN turn : {TURN{{0, 0, 1}, 0}, TURN{{0, 0, 1}, 90}, TURN{{1, 0, 0}, 90}}) {
        const double a = turn.degrees * kDeg;
        // The mouth (30, 30, 20) and its way out, turned as the assembly is.
        const auto turned = [&](host::Vec3 p, bool point) {
            const host::Vec3 o = point ? kHoleCentre : host::Vec3{0, 0, 0};
            const host::Vec3 v{p[0] - o[0], p[1] - o[1], p[2] - o[2]};
            host::Vec3 w = v;
            if (turn.about[2] != 0) w = {v[0] * std::cos(a) - v[1] * std::sin(a), v[0] * std::sin(a) + v[1] * std::cos(a), v[2]};
            else w = {v[0], v[1] * std::cos(a) - v[2] * std::sin(a), v[1] * std::sin(a) + v[2] * std::cos(a)};
            return host::Vec3{w[0] + o[0], w[1] + o[1], w[2] + o[2]};
        };
        const host::Vec3 mouth = turned({30, 30, 20}, true), out = turned({0, 0, 1}, false);
        for (const SHAPE_CASE& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", turned " + std::to_string(turn.degrees));
            host::newPart();
            for (const hb::BuiltPart& solid : c.solids()) {
                ASSERT_TRUE(solid.ok()) << solid.error;
                host::storeSolidEntity(hb::placedPart(solid, kHoleCentre, turn.about, a).solid, 3, 1, "part");
            }
            views.clear();
            points.clear();
            opes.clear();
            sequence.clear();
            tools.assign(1, c.tool);
            int number = 0;
            char found = 0;
            const double up[3] = {out[0], out[1], out[2]};
            ASSERT_EQ(find_view_k(up, &number, 1, &found), 1);
            VIEW_LIST* v = view(number);
            double inView[3];
            const double world[3] = {mouth[0], mouth[1], mouth[2]};
            mul_mat_vector(v->matrix, world, inView);
            POINT_LIST* p = hole(v, inView[0], inView[1], inView[2]);
            OPE_LIST* o = op(p, c.tool.type, c.cycle, 0, inView[2], inView[2] - c.depth);
            o->clearanceZ = inView[2] + 6;
            o->through = c.through;
            o->pitch = c.pitch;
            o->milledDiam = c.milled;
            PROCESS_OPE def{};
            def.set<double>(process_ope::circleMillBlock + op_circle_layout::circleDiameter, c.milled);
            def.set<double>(process_ope::helixBoreBlock + op_helix_layout::boreDiameter, c.milled);
            o->processOpe = std::make_shared<PROCESS_OPE>(def);
            sequenceOf(v, {o});
            const std::vector<BLOCKED_HOLE> blocked = holesToolsRunInto(sequence, false);
            EXPECT_EQ(blocked.empty() ? 0 : blocked.front().solid, c.met);
        }
    }
}

// Every tool going past a through hole's end is fitted to what lies under it as its drill is, at the top view's
// D hole through a 5 mm plate with another plate `gap` under it: breaking through as far as keeps it clear, or,
// where even none does, going as far as it can, short of the end, and told with how far short (a tap's thread).
TEST_F(GenerationTest, EachToolPastAThroughHolesEndIsFittedToWhatLiesUnderIt) {
    struct CASE {
        const char* name;
        tp_tool tool;
        double hole, gap;
        bool tap;
        double least, most;   // the breakthrough fitted, below 0 short of the end
    };
    // The fit keeps a tool's end twice the tolerance clear at least, and comes within half of it.
    const double T = g_tolerances.tolT;
    const CASE cases[] = {
        {"reamer, plate 2 under", shapedTool(6, 6.6), 6.6, 2, false, 2 - 4.5 * T - T, 2 - 2 * T},
        {"boring bar, plate touching", shapedTool(7, 6.6), 6.6, 0, false, -4.5 * T - T, -2 * T},
        {"tap, plate 1 under", shapedTool(4, 8), 6.8, 1, true, 1 - 4.5 * T - T, 1 - 2 * T},
        {"tap, plate touching", shapedTool(4, 8), 6.8, 0, true, -4.5 * T - T, -2 * T},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        host::newPart();
        for (const hb::BuiltPart& solid :
             {hb::PartBuilder::block({60, 60, 5}, {0, 0, 15}).hole(hb::throughHole("t", {30, 30, 20}, {0, 0, -1}, c.hole)).build(),
              hb::PartBuilder::block({60, 60, 5}, {0, 0, 10 - c.gap}).build()}) {
            ASSERT_TRUE(solid.ok()) << solid.error;
            host::storeSolidEntity(solid.solid, 3, 1, "part");
        }
        views.clear();
        points.clear();
        opes.clear();
        sequence.clear();
        tools.assign(1, c.tool);
        VIEW_LIST* v = view(1);
        OPE_LIST* o = op(hole(v, 30, 30, 20), c.tool.type, 0, 0, 20, 15);
        o->clearanceZ = 26;
        o->through = 1;
        o->brkthr = c.tool.diameter / 2;
        o->pitch = c.tap ? 1.25 : 0;
        sequenceOf(v, {o});
        const std::vector<NOT_THROUGH> told = fitBreakthroughs(sequence, false);
        EXPECT_GE(o->brkthr, c.least);
        EXPECT_LE(o->brkthr, c.most);
        if (c.least < 0) {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_NEAR(told.front().shortBy, -o->brkthr, 1e-9);
            EXPECT_EQ(told.front().tap, c.tap);
            EXPECT_EQ(told.front().solid, 2);
            // A hole of its own is made short and told, not left out.
            EXPECT_TRUE(told.front().madeShort);
        } else {
            EXPECT_TRUE(told.empty());
        }
        // So fitted, the tool runs into nothing.
        EXPECT_TRUE(holesToolsRunInto(sequence, false).empty());
    }
}

// The reach holds the tools of the operations that are on, each view's from its own tool plane: a hole whose only
// tool into material (the conical mill of a countersink an O-ring sits in) is switched off in the process tree is
// made at "Create operations"; a pin 10 over a top view's hole, under the clearance plane of a tool plane whose
// origin a group note puts 40 up, is met though a bottom view's hole, its origin the world's, is asked first.
TEST_F(GenerationTest, TheReachHoldsTheToolsThatAreOnFromTheirOwnViewsPlane) {
    for (const hb::BuiltPart& solid : {countersinkD16(), oRing()}) host::storeSolidEntity(solid.solid, 3, 1, "part");
    VIEW_LIST* v = view(1);
    POINT_LIST* countersunk = hole(v, 30, 30, 20);
    OPE_LIST* drill = op(countersunk, 3, 0, tool(3, 6.6, "drill", 118), 20, 0);
    tools.push_back(shapedTool(17, 6.6, 45, 11.3));
    OPE_LIST* mill = op(countersunk, 17, 0, static_cast<int>(tools.size()) - 1, 20, 15.3);
    drill->clearanceZ = mill->clearanceZ = 20;
    mill->active = 0;
    sequenceOf(v, {drill, mill});
    ASSERT_EQ(generate(), 0);
    ASSERT_EQ(hostOps().size(), 1u);
    EXPECT_EQ(hostOps()[0].toolType, 3);

    host::newPart();
    views.clear();
    points.clear();
    opes.clear();
    sequence.clear();
    tools.clear();
    for (const hb::BuiltPart& solid : {hb::PartBuilder::block({60, 60, 20})
                                           .hole(hb::blindFlat("t", {30, 30, 20}, {0, 0, -1}, 6, 5))
                                           .hole(hb::blindFlat("b", {10, 10, 0}, {0, 0, 1}, 6, 5))
                                           .build(),
                                       hb::PartBuilder::bar({{30, 30, 30}, {0, 0, 1}, 2, 5, 0}).build()})
        host::storeSolidEntity(solid.solid, 3, 1, "part");
    VIEW_LIST* bottom = view(4);
    VIEW_LIST* top = view(1);
    const double under[3] = {10, 10, 0};
    double inBottom[3];
    mul_mat_vector(bottom->matrix, under, inBottom);
    const int d6 = tool(3, 6, "drill", 118);
    OPE_LIST* first = op(hole(bottom, inBottom[0], inBottom[1], inBottom[2]), 3, 0, d6, inBottom[2], inBottom[2] - 5);
    OPE_LIST* pinned = op(hole(top, 30, 30, 20), 3, 0, d6, 20, 15);
    first->clearanceZ = inBottom[2];
    pinned->clearanceZ = 20;
    first->flat = pinned->flat = 1;   // the drills' points go under the holes' flat floors
    sequenceOf(bottom, {first});
    sequenceOf(top, {pinned});
    script().point(0, 0, 40);
    placeGroupNote(top);
    const std::vector<BLOCKED_HOLE> blocked = holesToolsRunInto(sequence, false);
    ASSERT_EQ(blocked.size(), 1u);
    EXPECT_EQ(blocked.front().hole, pinned->point);
    EXPECT_EQ(blocked.front().solid, 2);
}

}  // namespace
