// The README's main job on a part or assembly a test builds: its solids stored in the host in their order, on
// a fresh install with the shipped host folder's tools.
#pragma once
#include <string>
#include <vector>

#include "host/builder/part_builder.h"
#include "host/geom/surface_entities.h"
#include "host/state.h"
#include "support/execute_session.h"
#include "support/host_folder.h"

class AssemblySessionFixture : public ExecuteSessionFixture {
protected:
    // The solids in the host, in order, and the main job played on them, the user answering `unreachable`
    // whether the holes that cannot be reached are made all the same.
    void playOn(const std::vector<host::builder::BuiltPart>& solids, int unreachable = plat::IDNO) {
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
