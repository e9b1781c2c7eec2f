#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "base/unique_fd.h"
#include "sql/backup_check.h"
#include "test_support.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;
using testing::names_in;

// A check folder as a killed run leaves it: the user's, 0700, with SQLite's files in it.
fs::path plant_check_folder(const fs::path& root, const std::string& name, mode_t mode = 0700)
{
    fs::path folder = root / name;
    fs::create_directory(folder);
    EXPECT_EQ(::chmod(folder.c_str(), mode), 0);
    testing::write_text(folder / "backup.db", "a copy being checked");
    testing::write_text(folder / "backup.db-shm", "");
    return folder;
}

TEST(BackupCheckFolders, AKilledCheckLeavesAFolderTheNextStartRemoves)
{
    testing::TempFolder root;
    const Bytes large = testing::byte_pattern(32 << 20);
    pid_t child = ::fork();
    if (child == 0) {
        // Killed with SIGKILL in the middle of writing the copy: once it passes the limit the
        // kernel raises SIGXFSZ, whose handler kills the process on the spot.
        struct sigaction action {};
        action.sa_handler = [](int) { ::kill(::getpid(), SIGKILL); };
        ::sigaction(SIGXFSZ, &action, nullptr);
        struct rlimit limited {4 << 20, 4 << 20};
        ::setrlimit(RLIMIT_FSIZE, &limited);
        (void)check_backup_bytes(large, DatabaseShape{}, root.path());
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the check was not killed";

    std::vector<std::string> left = names_in(root.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].starts_with("qvx-backup-check-")) << left[0];

    EXPECT_EQ(remove_leftover_check_folders(root.path()), 1u);
    EXPECT_TRUE(names_in(root.path()).empty());
}

TEST(BackupCheckFolders, OnlyTheHostsOwnThatNoCheckHoldsAreRemoved)
{
    testing::TempFolder root;
    plant_check_folder(root.path(), "qvx-backup-check-a1B2c3");
    plant_check_folder(root.path(), "qvx-backup-check-ZZZZZZ");

    const std::vector<std::string> kept = {
        "qvx-backup-check-a1B2c",     // five characters
        "qvx-backup-check-a1B2c3d",   // seven
        "qvx-backup-check-a1B2_3",    // not mkdtemp's letters
        "qvx-backup-checks-a1B2c3",
        "other-backup-check-a1B2c3",
    };
    for (const std::string& name : kept)
        plant_check_folder(root.path(), name);
    // Of the form but not one the host made: open to others, a file, a link to a folder.
    plant_check_folder(root.path(), "qvx-backup-check-open00", 0755);
    testing::write_text(root / "qvx-backup-check-file00", "a file");
    fs::path elsewhere = plant_check_folder(root.path(), "elsewhere");
    fs::create_directory_symlink(elsewhere, root / "qvx-backup-check-link00");
    // One that a running check holds.
    fs::path held = plant_check_folder(root.path(), "qvx-backup-check-held00");
    UniqueFd holding(::open(held.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_EQ(::flock(holding.get(), LOCK_EX), 0);
    const bool as_root = ::geteuid() == 0;
    if (as_root) {
        fs::path theirs = plant_check_folder(root.path(), "qvx-backup-check-theirs");
        ASSERT_EQ(::chown(theirs.c_str(), 4242, 4242), 0);
    }

    EXPECT_EQ(remove_leftover_check_folders(root.path()), 2u);
    EXPECT_FALSE(fs::exists(root / "qvx-backup-check-a1B2c3"));
    EXPECT_FALSE(fs::exists(root / "qvx-backup-check-ZZZZZZ"));
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::exists(root / name / "backup.db")) << name;
    EXPECT_TRUE(fs::exists(root / "qvx-backup-check-open00/backup.db"));
    EXPECT_TRUE(fs::is_regular_file(root / "qvx-backup-check-file00"));
    EXPECT_TRUE(fs::is_symlink(root / "qvx-backup-check-link00"));
    EXPECT_TRUE(fs::exists(elsewhere / "backup.db"));
    EXPECT_TRUE(fs::exists(held / "backup.db"));
    if (as_root) {
        EXPECT_TRUE(fs::exists(root / "qvx-backup-check-theirs/backup.db"));
    }

    // Let go, the held one goes at the next start.
    holding = UniqueFd();
    EXPECT_EQ(remove_leftover_check_folders(root.path()), 1u);
    EXPECT_FALSE(fs::exists(held));
}

}
}
