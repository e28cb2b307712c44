/*
 * Defines the shared globals for the tools view and for the machining-time and drilling-list
 * reports that operation generation begins, writes and closes.
 */
#include "plugin/tooling/tool_dialogs.h"
#include "plugin/services/tooling.h"

constinit LoadTime<CDlgToolsView> g_toolsView;
constinit LoadTime<CMachiningTime> g_machiningTime;
constinit LoadTime<CDrillingList> g_drillingList;
