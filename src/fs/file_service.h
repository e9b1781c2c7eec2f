#pragma once

#include <memory>

#include "config/app_folders.h"
#include "fs/unfinished_writes.h"
#include "fs/whole_file.h"
#include "permissions/path_check.h"
#include "permissions/runtime_allowed_paths.h"
#include "shell/host_service.h"

namespace qvx {

// The service "fs": whole-file reads and writes for the page, each path checked against the
// permission set and the paths the user picked in a dialog. The work runs on the runtime.
class FileService final : public HostService {
public:
    // Paths resolve against `folders` and are checked against the group's `global_scope` of
    // the permission set, the call's own scope and the picked paths in `allowed`. The work
    // runs on `runtime`, which must outlive the service's commands.
    // `unfinished`, when given, records the folders of writes under way under a temporary name.
    FileService(std::shared_ptr<RuntimeAllowedPaths> allowed, AppFolders folders, PathScope global_scope,
                TaskRuntime& runtime, std::shared_ptr<UnfinishedWrites> unfinished = nullptr);

    std::string_view name() const override { return "fs"; }
    bool handle_command(std::string_view command, HostCall call, Responder responder) override;

private:
    void read_file(HostCall call, Responder responder);
    void write_file(HostCall call, Responder responder);
    // The file a call may open for `use`, as the permission check resolved it, or the text to
    // reject it with.
    Result<CheckedFile> allowed_target(const std::filesystem::path& path, std::optional<std::int64_t> base_dir,
                                       const PathScope& call_scope, PathUse use) const;

    std::shared_ptr<RuntimeAllowedPaths> m_allowed;
    const AppFolders m_folders;
    const PathScope m_global_scope;
    TaskRuntime& m_runtime;
    const std::shared_ptr<UnfinishedWrites> m_unfinished;
};

}
