// The question the tools' reach asks the host at a hole (tool_reach.cpp), which the fit of the breakthrough of
// the tools going past a through hole's end to the room under it asks again (breakthrough_room.cpp). Heights are Z values in
// the hole's view, as the host operation takes them; the host's column runs down the hole's axis from its
// point, t = the point's Z minus a height.
#pragma once
#include <map>

#include "host/api_reach.h"
#include "plugin/model/ope_list.h"
#include "plugin/model/tool_records.h"
#include "plugin/model/tree.h"

// The part's solids as the host holds them for one run of questions, and each view's tool plane origin.
class CReachPart {
public:
    CReachPart() = default;
    ~CReachPart() { reach_solids_free(solids_); }
    CReachPart(const CReachPart&) = delete;
    CReachPart& operator=(const CReachPart&) = delete;

    reach_solids* solids() const { return solids_; }
    // Where the operation's tool at `hole` of `view` comes down from: the highest of the clearance plane over
    // the view's tool plane (looked up once a view), the retract height over the hole, and the operation's top.
    double toolFrom(const OPE_LIST& op, VIEW_LIST& view, const POINT_LIST& hole);

private:
    reach_solids* solids_ = reach_solids_make();
    std::map<const VIEW_LIST*, double> planeZ_;
};

// The height up the profile where its point ends (0 without one).
double pointHeight(const tool_profile& p);

// The tool of an operation of `entry` that is on and at a hole; null for any other.
const tp_tool* activeTool(const FULL_TOOLS_SEQ& entry, const OPE_LIST* op);

// A tool of `profile` coming down the axis of `hole` from `from` until its tip is at `tip`, of which `taken`
// up from its tip cuts what the process is there for and is not held. Material counts past the base tolerance
// T; that of the hole's own walls (and of the faces meeting them) past 2T, as the tool is made to the hole's
// measures as they were recognised, each to T, and cuts those walls: not the other faces of their solids.
tool_column holeToolColumn(const POINT_LIST& hole, const VIEW_LIST& view, double from, double tip,
                           const tool_profile& profile, double taken = 0);

// The column the reach asks of the operation's tool at `hole` down its axis (a drill, tap, reamer, spot drill
// ...), the tool breaking through by `breakthrough` where it goes through; false for a tool going round a milled
// hole's path, or for no tool.
bool cycleColumn(CReachPart& part, const OPE_LIST& op, const tp_tool& tool, const POINT_LIST& hole,
                 double breakthrough, tool_column& column);
