#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "base/folder_lock.h"
#include "test_support.h"

namespace qvx {
namespace {

constexpr char kName[] = "instance.lock";

TEST(FolderLock, OneHolderAtATimeAndTheNextOnceItIsGone)
{
    testing::TempFolder folder;
    Result<std::optional<FolderLock>> first = FolderLock::acquire(folder.path(), kName);
    ASSERT_TRUE(first.ok()) << first.error();
    ASSERT_TRUE(first.value().has_value());

    struct stat status {};
    ASSERT_EQ(::stat((folder.path() / kName).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // An flock belongs to the open file: a second opening conflicts even in the same process.
    Result<std::optional<FolderLock>> second = FolderLock::acquire(folder.path(), kName);
    ASSERT_TRUE(second.ok()) << second.error();
    EXPECT_FALSE(second.value().has_value());

    first.value().reset();
    Result<std::optional<FolderLock>> third = FolderLock::acquire(folder.path(), kName);
    ASSERT_TRUE(third.ok()) << third.error();
    EXPECT_TRUE(third.value().has_value());
}

TEST(FolderLock, ALinkInTheLockFilesPlaceIsRefusedAndNotFollowed)
{
    testing::TempFolder folder;
    std::filesystem::create_symlink(folder.path() / "elsewhere", folder.path() / kName);
    Result<std::optional<FolderLock>> lock = FolderLock::acquire(folder.path(), kName);
    ASSERT_FALSE(lock.ok());
    EXPECT_NE(lock.error().find("cannot be opened"), std::string::npos) << lock.error();
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "elsewhere"));
}

// The holder is killed while a program it started still runs: the kernel lets go of the lock
// with the holder, since the started program never got the lock's descriptor.
TEST(FolderLock, AKilledHoldersLockIsFreeEvenWhileAProgramItStartedRuns)
{
    testing::TempFolder folder;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::close(ready[0]);
        Result<std::optional<FolderLock>> lock = FolderLock::acquire(folder.path(), kName);
        if (!lock.ok() || !lock.value())
            ::_exit(2);
        // Until its exec the started program is a copy of the holder, descriptor and all: the
        // holder waits for the exec, which closes the write end of this pipe.
        int execed[2];
        if (::pipe2(execed, O_CLOEXEC) != 0)
            ::_exit(2);
        pid_t started = ::fork();
        if (started == 0) {
            ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
            ::_exit(3);
        }
        ::close(execed[1]);
        char none;
        while (::read(execed[0], &none, 1) > 0) {
        }
        // Tells the test the started program's id once the lock is held.
        (void)!::write(ready[1], &started, sizeof started);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    pid_t started = 0;
    ASSERT_EQ(::read(ready[0], &started, sizeof started), ssize_t(sizeof started));
    ::close(ready[0]);

    Result<std::optional<FolderLock>> while_held = FolderLock::acquire(folder.path(), kName);
    ASSERT_TRUE(while_held.ok()) << while_held.error();
    EXPECT_FALSE(while_held.value().has_value());

    ::kill(holder, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    ASSERT_EQ(::kill(started, 0), 0) << "the started program still runs";

    Result<std::optional<FolderLock>> after = FolderLock::acquire(folder.path(), kName);
    ::kill(started, SIGKILL);
    ASSERT_TRUE(after.ok()) << after.error();
    EXPECT_TRUE(after.value().has_value());
}

}
}
