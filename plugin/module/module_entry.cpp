// Forantix.so's exports. Loading the module runs no code of ours: the loader runs a library's initialisers
// in the order its linker met the object files, so a constructor run at load could reach objects of other
// files not made yet. The load-time objects are made at the host's first call instead, when every
// initialiser has run, and destroyed at unload (dlclose or the program's exit) before any object made before
// that call.
#include <dlfcn.h>

#include "platform/sys/module.h"
#include "plugin/module/exports.h"
#include "plugin/cycle/load_time_objects.h"
#include "plugin/cycle/work_cycle.h"

namespace {

void anchor() {}

std::string modulePath() {
    Dl_info info{};
    return dladdr(reinterpret_cast<void*>(&anchor), &info) && info.dli_fname ? info.dli_fname : "";
}

// Destroyed as the C++ runtime destroys the module's static objects, in the reverse order of their making:
// before all those the module made at load.
struct LoadedModule {
    LoadedModule() { pluginAttach(plat::registerModule(modulePath())); }
    ~LoadedModule() { pluginDetach(); }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
};

void attachOnFirstCall() { static LoadedModule module; }

}  // namespace

int m_version() {
    attachOnFirstCall();
    return kPluginVersion;
}

int m_enter() {
    attachOnFirstCall();
    return 0;
}

int m_main() {
    attachOnFirstCall();
    runPluginMain();
    return 0;
}

int m_notify(int code) {
    attachOnFirstCall();
    runPluginNotify(code);
    return 0;
}
