// The shipped main job played on an assembly of builder solids stored in the host in a given order, with a
// fresh copy of the shipped host folder's tools.
#pragma once
#include <string>
#include <vector>

#include "host/builder/part_builder.h"
#include "host/geom/surface_entities.h"
#include "host/state.h"
#include "platform/sys/files.h"
#include "support/execute_session.h"
#include "support/host_folder.h"

class AssemblySessionFixture : public ExecuteSessionFixture {
protected:
    // The user answers `unreachable` whether the holes that cannot be reached are made all the same; `settings`,
    // when given, are the plug-in's "[ProcessMach]" items for the run.
    void playOn(const std::vector<host::builder::BuiltPart>& solids, int unreachable = plat::IDNO,
                const std::string& settings = "") {
        if (!settings.empty()) {
            ASSERT_TRUE(plat::writeFile(installDir + "/Tool_mm.prm", "[ProcessMach]\r\n" + settings));
        }
        const std::string hostDir = copyShippedHostFolder(dir.path());
        ASSERT_FALSE(hostDir.empty());
        host::setHostDir(hostDir + "/");
        for (const host::builder::BuiltPart& s : solids) {
            ASSERT_TRUE(s.ok()) << s.error;
            ASSERT_NE(host::storeSolidEntity(s.solid, 3, 1, "part"), 0u);
        }
        load();
        playShippedSession(unreachable);
    }
};
