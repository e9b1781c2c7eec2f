/*
 * Checks that a whole-file write killed partway leaves no new name in its folder, and how
 * temporary names are made, recognised and cleared. A forked child writes a 32 MiB buffer under a
 * file-size limit, so SIGXFSZ becomes SIGKILL mid-write, and the parent compares folder listings
 * from before and after. NewFile is tried in both namings: unnamed files (O_TMPFILE) where the
 * file system has them, and a dotted temporary name otherwise, with the permission callback asked
 * only before such a name is made. remove_leftover_temporaries is expected to delete only this
 * user's regular files of the exact temporary form and to answer how many it removed.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>

#include "base/new_file.h"
#include "fs/whole_file.h"
#include "test_support.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;
using testing::names_in;

bool has_unnamed_files(const fs::path& folder)
{
    // Opening a folder with O_TMPFILE succeeds only where its file system supports unnamed files;
    // the probe file has no name and goes away when UniqueFd closes it.
    UniqueFd fd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    return fd.valid();
}

// Runs `write` in a child process that is killed with SIGKILL in the middle of it: once the file
// it writes passes `limit` bytes, the kernel raises SIGXFSZ, whose handler kills the process on
// the spot, as the out-of-memory killer or a power button would. Answers how the child ended.
int status_of_write_killed_at(rlim_t limit, const std::function<void()>& write)
{
    pid_t child = ::fork();
    if (child == 0) {
        struct sigaction action {};
        // Catching SIGXFSZ and raising SIGKILL makes every killed write end the same way, with no
        // cleanup run in the child, which the parent checks with WTERMSIG.
        action.sa_handler = [](int) { ::kill(::getpid(), SIGKILL); };
        ::sigaction(SIGXFSZ, &action, nullptr);
        // Soft and hard limits are both set, so the child cannot raise its own limit back.
        struct rlimit limited {limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &limited);
        // If the write ends without reaching the limit the child exits with 0, and the parent's
        // WIFSIGNALED assertion fails for that case.
        write();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// 4 MiB, that is 4194304 bytes; the 32 MiB payload is eight times this, so every write in these
// tests crosses it.
constexpr rlim_t kKilledAt = 4 << 20;

TEST(KilledWrite, LeavesNoNameInTheFolderItWroteTo)
{
    testing::TempFolder root;
    fs::path data = root / "data/QVX";
    fs::path stick = root / "stick";
    fs::create_directories(data);
    fs::create_directories(stick);
    // Without unnamed files the named form would leave a temporary after the kill, which the
    // listing comparisons below would report.
    if (!has_unnamed_files(data))
        GTEST_SKIP() << root.path() << " is on a file system without unnamed files (O_TMPFILE)";

    testing::write_text(data / "quelna_production.db", "the live database");
    testing::write_text(stick / "TarvoComputer_Backup_2026-03-14.db", "an older backup");
    WriteOptions create_new;
    create_new.create_new = true;
    struct Case {
        const char* name;
        fs::path target;
        WriteOptions options;
    };
    // Default options replace an existing target or make a missing one; create_new is the form for
    // a name that must not yet exist.
    const Case cases[] = {
        {"a restore over the database", data / "quelna_production.db", {}},
        {"an export over an older backup", stick / "TarvoComputer_Backup_2026-03-14.db", {}},
        {"the copy a restore keeps", data / "quelna_production.before-restore-2026-03-14T09-30-00Z.db", create_new},
        {"an export to a new name", stick / "new.db", {}},
    };
    const Bytes large = testing::byte_pattern(32 << 20);
    for (const Case& c : cases) {
        std::vector<std::string> data_before = names_in(data);
        std::vector<std::string> stick_before = names_in(stick);
        // The result is discarded because the child is killed before write_whole_file returns.
        int status = status_of_write_killed_at(kKilledAt, [&] {
            (void)write_whole_file(CheckedFile{c.target, c.target}, large, c.options);
        });
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << c.name << ": the write was not killed";
        EXPECT_EQ(names_in(data), data_before) << c.name;
        EXPECT_EQ(names_in(stick), stick_before) << c.name;
    }
    // The kills never reached the old contents, and since no temporary was left behind, cleanup
    // finds nothing in either folder.
    EXPECT_EQ(testing::read_text(data / "quelna_production.db"), "the live database");
    EXPECT_EQ(testing::read_text(stick / "TarvoComputer_Backup_2026-03-14.db"), "an older backup");
    EXPECT_EQ(remove_leftover_temporaries(data), 0u);
    EXPECT_EQ(remove_leftover_temporaries(stick), 0u);
}

// A FAT stick has no unnamed files: there the write goes under a temporary name, which a kill
// leaves and the next start takes away.
TEST(KilledWrite, TheNamedFormLeavesANameTheNextStartRemoves)
{
    testing::TempFolder root;
    testing::write_text(root / "backup.db", "an older backup");
    const Bytes large = testing::byte_pattern(32 << 20);
    int status = status_of_write_killed_at(kKilledAt, [&] {
        UniqueFd folder(::open(root.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        NewFile file;
        if (file.create(folder.get(), "backup.db", 0600, NewFile::Naming::TemporaryName) != 0)
            ::_exit(2);
        // The first write stops short at the limit; the next one meets it.
        for (std::size_t written = 0; written < large.size();) {
            // Once the file reaches 4 MiB, this write returns a short count; the following call,
            // at the limit, raises SIGXFSZ and the child dies.
            ssize_t count = ::write(file.fd(), large.data() + written, large.size() - written);
            if (count < 0)
                ::_exit(3);
            written += std::size_t(count);
        }
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the write was not killed";

    std::vector<std::string> left = names_in(root.path());
    // The two names are the untouched backup and the killed write's temporary.
    ASSERT_EQ(left.size(), 2u);
    EXPECT_TRUE(is_temporary_name(left[0])) << left[0];
    EXPECT_TRUE(left[0].starts_with(".backup.db.")) << left[0];
    // The temporary stops at exactly the limit: the short write filled it up to the limit, and
    // nothing was written past it.
    EXPECT_EQ(fs::file_size(root / left[0]), kKilledAt);

    EXPECT_EQ(remove_leftover_temporaries(root.path()), 1u);
    EXPECT_EQ(names_in(root.path()), std::vector<std::string>{"backup.db"});
    EXPECT_EQ(testing::read_text(root / "backup.db"), "an older backup");
}

TEST(NewFileNaming, AsksBeforeATemporaryNameIsMadeAndOnlyThen)
{
    testing::TempFolder root;
    UniqueFd folder(::open(root.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int asked = 0;
    auto refuse = [&] {
        ++asked;
        return EROFS;
    };
    {
        NewFile refused;
        // The callback's error comes back from create unchanged, and no temporary name is left in
        // the folder.
        EXPECT_EQ(refused.create(folder.get(), "backup.db", 0600, NewFile::Naming::TemporaryName, refuse), EROFS);
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(names_in(root.path()).empty());
    }
    auto allow = [&] {
        ++asked;
        // Checks that the callback runs while the folder is still empty, before create makes the
        // temporary name.
        EXPECT_TRUE(names_in(root.path()).empty()) << "named before it asked";
        return 0;
    };
    {
        NewFile named;
        ASSERT_EQ(named.create(folder.get(), "backup.db", 0600, NewFile::Naming::TemporaryName, allow), 0);
        EXPECT_EQ(asked, 2);
        EXPECT_FALSE(named.unnamed());
        ASSERT_EQ(named.publish_new("backup.db"), 0);
    }
    EXPECT_EQ(names_in(root.path()), std::vector<std::string>{"backup.db"});
    if (has_unnamed_files(root.path())) {
        NewFile unnamed;
        // An unnamed file never asks, so even the refusing callback lets create succeed and asked
        // stays at 2.
        ASSERT_EQ(unnamed.create(folder.get(), "other.db", 0600, NewFile::Naming::UnnamedWhereSupported, refuse), 0);
        EXPECT_TRUE(unnamed.unnamed());
        EXPECT_EQ(asked, 2) << "an unnamed file asked";
        // publish_new will not replace the existing backup.db, while publish_over does, leaving
        // one name.
        EXPECT_EQ(unnamed.publish_new("backup.db"), EEXIST);
        ASSERT_EQ(unnamed.publish_over("backup.db"), 0);
    }
    EXPECT_EQ(names_in(root.path()), std::vector<std::string>{"backup.db"});
}

TEST(LeftoverTemporaries, OnlyTheHostsOwnAreRemoved)
{
    testing::TempFolder root;
    // Own form: a leading dot, the target name of at most 200 characters, a dot, exactly eight
    // lower-case hex digits, then ".tmp".
    const std::vector<std::string> own = {
        ".quelna_production.db.0a1b2c3d.tmp",
        ".TarvoComputer_Backup_2026-03-14.db.ffffffff.tmp",
        "." + std::string(200, 'n') + ".00000000.tmp",
    };
    for (const std::string& name : own)
        testing::write_text(root / name, "left by a killed write");

    // Names of other forms, and things of the form that are not a file of this user's.
    const std::vector<std::string> kept_files = {
        "quelna_production.db",
        "quelna_production.db-wal",
        "quelna_production.db.0a1b2c3d.tmp",    // no leading dot
        ".quelna_production.db.0A1B2C3D.tmp",   // not lower-case hex
        ".quelna_production.db.0a1b2c3.tmp",    // seven digits
        ".quelna_production.db.0a1b2c3d4.tmp",  // nine digits
        ".quelna_production.db0a1b2c3d.tmp",    // no dot before the digits
        ".quelna_production.db.0a1b2c3d.tmp~",
        ".quelna_production.db.0a1b2c3d.TMP",
        "..0a1b2c3d.tmp",                        // no name before the digits
        "." + std::string(201, 'n') + ".00000000.tmp",
    };
    for (const std::string& name : kept_files)
        testing::write_text(root / name, "not the host's");
    // A directory and a symlink of the own form must survive, and so must the file the link points
    // to.
    fs::create_directory(root / ".folder.db.12345678.tmp");
    testing::write_text(root / ".folder.db.12345678.tmp/inside", "kept");
    testing::write_text(root / "elsewhere/target.db", "a link's target");
    fs::create_symlink(root / "elsewhere/target.db", root / ".link.db.12345678.tmp");
    bool as_root = ::geteuid() == 0;
    // Only root can give a file to another owner, uid 4242 here, so the ownership case runs only
    // as root.
    if (as_root) {
        testing::write_text(root / ".someone-elses.db.12345678.tmp", "another user's");
        ASSERT_EQ(::chown((root / ".someone-elses.db.12345678.tmp").c_str(), 4242, 4242), 0);
    }

    EXPECT_EQ(remove_leftover_temporaries(root.path()), own.size());
    for (const std::string& name : own)
        EXPECT_FALSE(fs::exists(fs::symlink_status(root / name))) << name;
    for (const std::string& name : kept_files)
        EXPECT_EQ(testing::read_text(root / name), "not the host's") << name;
    EXPECT_EQ(testing::read_text(root / ".folder.db.12345678.tmp/inside"), "kept");
    EXPECT_TRUE(fs::is_symlink(root / ".link.db.12345678.tmp"));
    EXPECT_EQ(testing::read_text(root / "elsewhere/target.db"), "a link's target");
    if (as_root) {
        EXPECT_TRUE(fs::exists(root / ".someone-elses.db.12345678.tmp"));
    }
    // A missing folder yields 0 and no error.
    EXPECT_EQ(remove_leftover_temporaries(root / "missing"), 0u);
}

TEST(TemporaryName, StaysWithinTheFileSystemsLimitAndIsRecognised)
{
    // For a 255-character target the name is "." plus the first 200 characters plus "." plus eight
    // digits plus ".tmp", 214 characters, under the 255-byte limit on a file name.
    for (std::size_t length : {std::size_t(1), std::size_t(20), std::size_t(200), std::size_t(255)}) {
        std::string target(length, 't');
        std::string name = temporary_name_for(target);
        EXPECT_LE(name.size(), 255u) << length;
        EXPECT_TRUE(is_temporary_name(name)) << name;
        EXPECT_TRUE(name.starts_with("." + target.substr(0, 200) + ".")) << name;
    }
}

}
}
