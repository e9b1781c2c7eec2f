/*
 * Tests write_whole_file. It takes a CheckedFile, which pairs the name as given with the name as
 * the permission check resolved it, and writes the whole file there. The helpers build that pair,
 * read permission bits, imitate a full disk through the file size limit, and place a victim file
 * that links may lead to. The cases show that a failed write leaves the old content and no extra
 * file behind. A replaced file of the user's keeps its bits, while a newly made file is 0600.
 * Links at the name are replaced or refused, by owner and folder, but never followed, including
 * one swapped in during the write. create_new, create and append are checked last.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

#include "fs/whole_file.h"
#include "test_support.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;
using testing::names_in;

// The form in which the permission check answers a write: the folder with its links resolved,
// the name as it stands.
CheckedFile checked(const fs::path& path)
{
    // weakly_canonical resolves links in the parent folder even where trailing parts do not exist.
    // The final name is joined back as it stands, so a link at the name itself is not followed
    // here.
    return CheckedFile{path, fs::weakly_canonical(path.parent_path()) / path.filename()};
}

Bytes bytes_of(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

mode_t permission_bits(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // 07777 keeps the set-id and sticky bits as well as read, write and execute, so any stray
    // extra bit fails a comparison.
    return info.st_mode & 07777;
}

// A full disk, as far as this process can tell: every file it writes stops growing at the
// limit and the write fails with EFBIG. SIGXFSZ would end the process instead, so it is
// ignored for as long as the limit stands.
class FileSizeLimit {
public:
    // Saves the previous limit and signal handler so the destructor can restore both. The limit
    // holds for the whole process, so any other thread's file writes are capped too while it
    // stands.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previous_handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = m_previous;
        // Only the soft limit is lowered; the hard limit stays, which lets the destructor raise
        // the soft limit back without privilege.
        limited.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previous_handler);
    }
    // Not copyable, so each saved state is restored by exactly one destructor.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit m_previous {};
    void (*m_previous_handler)(int) = nullptr;
};

TEST(ReplaceWholeFile, KeepsTheOldContentWhenTheDiskFillsPartWay)
{
    testing::TempFolder root;
    fs::path target = root / "quelna_production.db";
    std::string old_content(20000, 'o');
    testing::write_text(target, old_content);
    fs::path fresh = root / "fresh.db";

    // 64 KiB against a limit of 8 KiB: the write stops part way with EFBIG, which the error text
    // shows as os error 27.
    Bytes larger(64 * 1024, std::uint8_t('n'));
    // The lambda keeps the limit to this one call; it is lifted again before the target is read
    // back.
    Result<void> replaced = [&] {
        FileSizeLimit limit(8 * 1024);
        return write_whole_file(checked(target), larger, WriteOptions{});
    }();
    ASSERT_FALSE(replaced.ok());
    EXPECT_EQ(replaced.error(), "failed to write bytes to file at path: " + target.string() +
                                    " with error: File too large (os error 27)");
    // The target still holds all 20000 old bytes, so the failed write did not change it in place.
    EXPECT_EQ(testing::read_text(target), old_content);

    // A file that did not exist is not left behind half written either.
    Result<void> created = [&] {
        FileSizeLimit limit(8 * 1024);
        return write_whole_file(checked(fresh), larger, WriteOptions{});
    }();
    EXPECT_FALSE(created.ok());
    EXPECT_FALSE(fs::exists(fresh));

    // Only the original name is left: neither the failed replace nor the failed create left a file
    // beside it.
    EXPECT_EQ(names_in(root.path()), std::vector<std::string>{"quelna_production.db"}) << "a temporary file stayed";

    // With room again the same write goes through whole.
    ASSERT_TRUE(write_whole_file(checked(target), larger, WriteOptions{}).ok());
    EXPECT_EQ(testing::read_text(target), std::string(larger.begin(), larger.end()));
    EXPECT_EQ(names_in(root.path()), std::vector<std::string>{"quelna_production.db"});
}

TEST(ReplaceWholeFile, KeepsThePermissionBitsOfTheReplacedFile)
{
    struct Case {
        const char* name;
        mode_t bits;
        mode_t umask;
    };
    // The umask narrows files that are created, never one that is replaced.
    const Case cases[] = {
        {"private", 0600, 022},
        {"group-readable", 0640, 077},
        {"shared", 0664, 077},
        {"executable", 0750, 022},
    };
    testing::TempFolder root;
    for (const Case& c : cases) {
        fs::path target = root / c.name;
        testing::write_text(target, "earlier content that is longer");
        ASSERT_EQ(::chmod(target.c_str(), c.bits), 0);
        // The umask is process-wide, so it is set only around the call and restored straight
        // after.
        mode_t previous = ::umask(c.umask);
        Result<void> written = write_whole_file(checked(target), bytes_of("new"), WriteOptions{});
        ::umask(previous);
        ASSERT_TRUE(written.ok()) << c.name << ": " << written.error();
        EXPECT_EQ(testing::read_text(target), "new") << c.name;
        // 0640 under umask 077, or 0750 under 022, comes back unchanged, so the old bits were
        // carried over and not rebuilt from the umask.
        EXPECT_EQ(permission_bits(target), c.bits) << c.name;
    }
}

// lstat describes a link itself, not its target, which is how these tests tell whether the name
// now holds a regular file.
struct stat status_of(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// A file of the user's that a link at the written name leads to, which no write may touch.
struct Victim {
    fs::path path;
    explicit Victim(const fs::path& folder) : path(folder / "notes.txt")
    {
        testing::write_text(path, "the user's own notes");
        // The mode is checked afterwards as well, so a chmod through a link would show up just
        // like a write.
        EXPECT_EQ(::chmod(path.c_str(), 0666), 0);
    }
    void expect_untouched(const std::string& context) const
    {
        EXPECT_EQ(testing::read_text(path), "the user's own notes") << context;
        EXPECT_EQ(permission_bits(path), mode_t(0666)) << context;
    }
};

// A user id other than the one running the test. Giving it to a file or link through chown or
// lchown needs root.
constexpr uid_t kAnotherUser = 4242;
// Endings of the refusal texts; each test puts the open failure and the path before them.
const std::string kAnotherUsersLink =
    " with error: it is a link that another user made, which is neither followed nor replaced; "
    "remove it or pick another name";
const std::string kLinkInASharedFolder =
    " with error: it is a link in a shared folder that others may write to, which is neither followed nor "
    "replaced; remove it or pick another name";

// 01777 gives a folder that anyone may write to, with the sticky bit set, like a shared temporary
// folder.
fs::path shared_sticky_folder(const fs::path& root)
{
    fs::path folder = root / "shared";
    fs::create_directories(folder);
    EXPECT_EQ(::chmod(folder.c_str(), 01777), 0);
    return folder;
}

TEST(ReplaceWholeFile, WritesTheNameItselfAndReplacesALinkOfTheUsersOwn)
{
    testing::TempFolder root;
    Victim victim(root / "home");
    fs::path plain = root / "usb";
    fs::create_directories(plain);
    fs::path sticky = shared_sticky_folder(root.path());
    struct Case {
        const char* name;
        fs::path target;
        std::function<void(const fs::path&)> plant;
    };
    // What each case places at the name before the write: nothing, the user's own link to the
    // victim, or the user's own link to a place that does not exist.
    const Case cases[] = {
        {"a plain new name", plain / "new.db", [](const fs::path&) {}},
        {"a plain new name in a shared folder", sticky / "new.db", [](const fs::path&) {}},
        {"a link of the user's own", plain / "linked.db", [&](const fs::path& at) { fs::create_symlink(victim.path, at); }},
        {"a dangling link of the user's own", plain / "dangling.db",
         [&](const fs::path& at) { fs::create_symlink(root / "nowhere/made.db", at); }},
    };
    // Under umask 022 a mode of 0666 would narrow to 0644, yet every created file here comes out
    // 0600.
    mode_t previous = ::umask(022);
    for (const Case& c : cases) {
        c.plant(c.target);
        Result<void> written = write_whole_file(checked(c.target), bytes_of("the backup"), WriteOptions{});
        ASSERT_TRUE(written.ok()) << c.name << ": " << written.error();
        // The name now holds a regular file owned by the user, so a link that stood there was
        // replaced rather than followed.
        struct stat info = status_of(c.target);
        EXPECT_TRUE(S_ISREG(info.st_mode)) << c.name;
        EXPECT_EQ(info.st_uid, ::geteuid()) << c.name;
        EXPECT_EQ(info.st_mode & 07777, mode_t(0600)) << c.name;
        EXPECT_EQ(testing::read_text(c.target), "the backup") << c.name;
        victim.expect_untouched(c.name);
    }
    ::umask(previous);
    // The missing folder that the dangling link named was never created.
    EXPECT_FALSE(fs::exists(root / "nowhere"));
    // Exactly the three written names are in the folder; the two links have become plain files.
    EXPECT_EQ(names_in(plain), (std::vector<std::string>{"dangling.db", "linked.db", "new.db"}));
    EXPECT_EQ(names_in(sticky), std::vector<std::string>{"new.db"});
}

TEST(ReplaceWholeFile, RefusesALinkOfAnotherUserOrInASharedFolder)
{
    testing::TempFolder root;
    Victim victim(root / "home");
    fs::path plain = root / "usb";
    fs::create_directories(plain);
    fs::path sticky = shared_sticky_folder(root.path());
    // Only root can give a link another owner, so some cases run only then.
    const bool as_root = ::geteuid() == 0;
    struct Case {
        const char* name;
        fs::path target;
        uid_t link_owner;
        std::string refusal;
    };
    // A link of the user's own is refused in a sticky shared folder because of the folder alone.
    std::vector<Case> cases = {
        {"the user's own link in a shared folder", sticky / "own.db", ::geteuid(), kLinkInASharedFolder},
    };
    // Another user's link is made as the test runs as root: a link's owner can be given only so.
    if (as_root) {
        cases.push_back({"another user's link", plain / "planted.db", kAnotherUser, kAnotherUsersLink});
        cases.push_back({"another user's link in a shared folder", sticky / "planted.db", kAnotherUser, kAnotherUsersLink});
    }
    for (const Case& c : cases) {
        fs::create_symlink(victim.path, c.target);
        ASSERT_EQ(::lchown(c.target.c_str(), c.link_owner, c.link_owner), 0) << c.name;
        // Each link is tried with create_new on and off. With it, the existing link makes the open
        // fail with File exists instead of the link refusal.
        for (bool create_new : {false, true}) {
            WriteOptions options;
            options.create_new = create_new;
            Result<void> written = write_whole_file(checked(c.target), bytes_of("the backup"), options);
            ASSERT_FALSE(written.ok()) << c.name;
            EXPECT_EQ(written.error(), "failed to open file at path: " + c.target.string() +
                                           (create_new ? " with error: File exists (os error 17)" : c.refusal))
                << c.name;
        }
        // The link survives, still with its owner, and the victim behind it is unchanged.
        EXPECT_TRUE(fs::is_symlink(c.target)) << c.name;
        EXPECT_EQ(status_of(c.target).st_uid, c.link_owner) << c.name;
        victim.expect_untouched(c.name);
    }
    EXPECT_EQ(names_in(root / "home"), std::vector<std::string>{"notes.txt"});
    // The skip comes last so that the case of the user's own link still ran and was checked.
    if (!as_root)
        GTEST_SKIP() << "another user's link needs root to be made (lchown); only the user's own was tried";
}

// The other user's 0666 file is not rewritten in place. The name ends up with a file owned by the
// runner and set to 0600.
TEST(ReplaceWholeFile, AFileOfAnotherUserIsReplacedByOneOfTheUsersOwn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a file of another user needs root to be made (chown)";
    testing::TempFolder root;
    fs::path target = root / "usb/backup.db";
    testing::write_text(target, "another user's file");
    ASSERT_EQ(::chown(target.c_str(), kAnotherUser, kAnotherUser), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
    ASSERT_TRUE(write_whole_file(checked(target), bytes_of("the backup"), WriteOptions{}).ok());
    struct stat info = status_of(target);
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_EQ(info.st_mode & 07777, mode_t(0600));
    EXPECT_EQ(testing::read_text(target), "the backup");
}

// The name is looked at, then replaced: a link swapped in between is replaced as well, and what
// it leads to is never written.
TEST(ReplaceWholeFile, ANameSwappedForALinkMeanwhileIsReplacedNeverFollowed)
{
    testing::TempFolder root;
    Victim victim(root / "home");
    fs::path folder = root / "usb";
    fs::create_directories(folder);
    fs::path target = folder / "backup.db";
    testing::write_text(target, "an older backup");
    // As root the swapped-in link belongs to another user, so writes meet links that must be
    // refused; otherwise every link is the user's own.
    const uid_t link_owner = ::geteuid() == 0 ? kAnotherUser : ::geteuid();

    std::atomic<bool> stop = false;
    std::atomic<int> swaps = 0;
    // The swapper keeps putting first a link, then a file, at the target by rename. rename
    // replaces the name in one step, so a write may meet either at any moment.
    std::thread swapper([&] {
        fs::path link = folder / "swap-link";
        fs::path file = folder / "swap-file";
        while (!stop) {
            std::error_code ignored;
            // A link left from a rename that failed makes create_symlink fail. The error is
            // ignored, and that leftover link is used.
            fs::create_symlink(victim.path, link, ignored);
            (void)::lchown(link.c_str(), link_owner, link_owner);
            ::rename(link.c_str(), target.c_str());
            testing::write_text(file, "a file again");
            ::rename(file.c_str(), target.c_str());
            ++swaps;
        }
    });
    int written = 0;
    // At least 400 rounds and at least 100 swaps, so the writes run alongside many swaps.
    for (int round = 0; round < 400 || swaps < 100; ++round) {
        // A write may fail when it meets another user's link; the test only needs some writes to
        // succeed.
        if (write_whole_file(checked(target), bytes_of("backup " + std::to_string(round)), WriteOptions{}).ok())
            ++written;
    }
    stop = true;
    swapper.join();

    victim.expect_untouched("after the swaps");
    EXPECT_GT(written, 0);
    // Apart from the target and the swapper's own two names, no temporary file of any write was
    // left behind.
    for (const std::string& name : names_in(folder))
        EXPECT_TRUE(name == "backup.db" || name == "swap-link" || name == "swap-file") << name << " stayed";
}

TEST(ReplaceWholeFile, CreateNewNeverReplacesAFileAndCreateFalseNeverCreatesOne)
{
    testing::TempFolder root;
    fs::path existing = root / "kept.txt";
    testing::write_text(existing, "kept");
    WriteOptions create_new;
    create_new.create_new = true;
    // EEXIST: with create_new an existing file is refused and keeps its content.
    Result<void> refused = write_whole_file(checked(existing), bytes_of("x"), create_new);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(),
              "failed to open file at path: " + existing.string() + " with error: File exists (os error 17)");
    EXPECT_EQ(testing::read_text(existing), "kept");

    ASSERT_TRUE(write_whole_file(checked(root / "made.txt"), bytes_of("made"), create_new).ok());
    EXPECT_EQ(testing::read_text(root / "made.txt"), "made");

    WriteOptions no_create;
    no_create.create = false;
    // Without create a missing name fails, while an existing file is still replaced whole.
    EXPECT_FALSE(write_whole_file(checked(root / "missing.txt"), bytes_of("x"), no_create).ok());
    EXPECT_TRUE(write_whole_file(checked(existing), bytes_of("changed"), no_create).ok());
    EXPECT_EQ(testing::read_text(existing), "changed");
    // The failed writes left no extra file behind.
    EXPECT_EQ(names_in(root.path()), (std::vector<std::string>{"kept.txt", "made.txt"}));
}

TEST(ReplaceWholeFile, AppendStillWritesOntoTheEndInPlace)
{
    testing::TempFolder root;
    fs::path log = root / "log.txt";
    testing::write_text(log, "one,");
    WriteOptions append;
    append.append = true;
    // Append adds to the end of the existing content, where the default would replace the file
    // whole.
    ASSERT_TRUE(write_whole_file(checked(log), bytes_of("two"), append).ok());
    EXPECT_EQ(testing::read_text(log), "one,two");
}

}
}
