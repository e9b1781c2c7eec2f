#pragma once

#include <vector>

#include "config/app_folders.h"
#include "shell/host_service.h"

namespace qvx {

// The factories of the host's services in registration order: "sql" (holding the database's
// migration list, declared here), "fs", "dialog".
std::vector<ServiceFactory> host_service_factories();

// What an earlier run was writing when it was killed: a file being written where the file
// system gives it a temporary name (in the data folders and in the folders the record of
// unfinished writes names) and the folder of a backup check. Called with the data folder's
// lock held, so that a second start never takes away what the running program is writing, and
// before any page call can start a write of this run's.
void remove_leftovers_of_earlier_runs(const AppFolders& folders);

}
