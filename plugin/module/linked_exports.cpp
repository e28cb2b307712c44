// The exports of a program that links the plug-in (its tests, benchmarks and fuzz targets): the program
// makes and destroys the load-time objects itself (pluginAttach, pluginDetach), and a call outside that
// span does nothing.
#include "plugin/module/exports.h"

#include "plugin/cycle/load_time_objects.h"
#include "plugin/cycle/work_cycle.h"

int m_version() { return kPluginVersion; }

int m_enter() { return 0; }

int m_main() {
    if (pluginAttached()) runPluginMain();
    return 0;
}

int m_notify(int code) {
    if (pluginAttached()) runPluginNotify(code);
    return 0;
}
