#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include "shell/host_service.h"
#include "sql/backup_check.h"
#include "sql/connection_pool.h"
#include "sql/schema_migration.h"

namespace qvx {

struct SqlServiceOptions {
    PoolOptions pool;
    // How long a statement that finds the file locked retries before it fails.
    std::chrono::milliseconds busy_timeout{5000};
    // How often idle connections past their idle timeout or lifetime are looked for.
    std::chrono::milliseconds reap_interval{30'000};
};

// The host's one way into its databases: "plugin:sql|load", "execute", "select" and "close".
// Each connection text has one pool, replaced at every load; the replaced pool's connections
// are closed before the load answers. A load that connects applies its
// text's pending migrations; the list stays pending until a load has applied it, unless the
// database's own bookkeeping refuses it. "plugin:sql|check_backup" tells whether a file that is
// to replace the database (its raw bytes, the call's body) is a whole database of `backups`.
class SqlService final : public HostService {
public:
    // Checks the data folder and the database file of every migration list as they stand
    // (see data_folder.h), then makes the service. The host makes it at start-up, so a folder
    // or a link planted before the first run stops the start before anything is created
    // through it.
    static Result<std::unique_ptr<SqlService>> create(MigrationLists migrations, std::filesystem::path data_folder,
                                                      TaskRuntime& runtime, SqlServiceOptions options = {},
                                                      DatabaseShape backups = {});

    // Databases live in `data_folder` (the application's data folder) and commands run on
    // `runtime`, which must outlive the service's commands. No database is opened here, and
    // nothing is checked: every load checks again what it opens. `backups` is the shape a file
    // must have to pass check_backup.
    SqlService(MigrationLists migrations, std::filesystem::path data_folder, TaskRuntime& runtime,
               SqlServiceOptions options = {}, DatabaseShape backups = {});
    ~SqlService() override;
    SqlService(const SqlService&) = delete;
    SqlService& operator=(const SqlService&) = delete;

    std::string_view name() const override { return "sql"; }

    bool handle_command(std::string_view command, HostCall call, Responder responder) override;

    // On exit, closes every pool and waits for each.
    void on_event(const AppEvent& event) override;

    // Closes every registered pool and waits until each has closed.
    void close_all();

private:
    // The pools, the pending migrations and the reaper, held by every command posted to the
    // runtime too, so that a command still queued when the service goes finds them there.
    struct State;

    std::shared_ptr<State> m_state;
    TaskRuntime& m_runtime;
};

}
