#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "sql_test_support.h"

namespace qvx {
namespace {

using testing::RawDatabase;
using testing::SqlHarness;

// Runs in the child: inserts numbered rows through the service and writes each number to the
// pipe once its execute has been answered. Never returns; the parent kills it.
[[noreturn]] void insert_and_report(const std::filesystem::path& folder, int report)
{
    TaskRuntime runtime(4);
    SqlService service(declare_migrations(), folder, runtime);
    // No test runs in the child to fail: it waits as long as the answer takes.
    auto call = [&](const std::string& command, Json arguments) {
        return testing::send_to_service(service, command, testing::sql_call(command, std::move(arguments))).get();
    };
    if (!call("load", {{"db", "sqlite:quelna_production.db"}}).ok)
        _exit(2);
    for (int number = 1; number < 1'000'000; ++number) {
        Answer done = call("execute", SqlHarness::statement(
                                          "INSERT INTO expenses (amount, category, date, remarks) VALUES ($1, $2, $3, $4)",
                                          {number, "Durability", "2025-04-01", std::string(200, 'x')}));
        if (!done.ok)
            _exit(3);
        if (write(report, &number, sizeof number) != sizeof number)
            _exit(4);
    }
    _exit(0);
}

TEST(SqlDurability, EveryAcknowledgedRowSurvivesAKilledProcess)
{
    testing::TempFolder root;
    std::filesystem::path folder = root.path() / "QVX";
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);

    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        close(pipe_ends[0]);
        insert_and_report(folder, pipe_ends[1]);
    }
    close(pipe_ends[1]);

    std::set<int> acknowledged;
    int number = 0;
    while (acknowledged.size() < 300 && read(pipe_ends[0], &number, sizeof number) == sizeof number)
        acknowledged.insert(number);
    kill(child, SIGKILL);
    // Acknowledgements already in the pipe count too: the child had its answer for them.
    while (read(pipe_ends[0], &number, sizeof number) == sizeof number)
        acknowledged.insert(number);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipe_ends[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own with " << WEXITSTATUS(status);
    ASSERT_GE(acknowledged.size(), 300u);

    // A new run opens the file the killed one left, log and all.
    SqlHarness reopened;
    std::filesystem::create_directories(reopened.folder());
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::path left = folder / (std::string("quelna_production.db") + suffix);
        if (std::filesystem::exists(left))
            std::filesystem::copy(left, reopened.folder() / left.filename());
    }
    reopened.load();
    Json rows = reopened.select("SELECT CAST(amount AS INTEGER) AS n FROM expenses WHERE category = 'Durability'");
    std::set<int> stored;
    for (const Json& row : rows)
        stored.insert(row["n"].get<int>());
    for (int acked : acknowledged)
        EXPECT_TRUE(stored.contains(acked)) << "row " << acked << " was acknowledged but is gone";
    RawDatabase raw(reopened.database_file());
    EXPECT_EQ(raw.scalar("PRAGMA integrity_check"), "ok");
}

}
}
