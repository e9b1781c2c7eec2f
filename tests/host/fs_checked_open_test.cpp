#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "fs/checked_open.h"
#include "test_support.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

// The result of one open: the errno it failed with, or 0 when it opened.
int open_error(const fs::path& checked, int flags)
{
    UniqueFd fd = open_checked_path(checked, flags, 0600);
    return fd.valid() ? 0 : errno;
}

// Between the check and the open a folder or the file itself can be swapped for a link; each
// swap must fail the open and leave the place the link points to untouched.
TEST(OpenCheckedPath, RefusesALinkSwappedInAfterTheCheck)
{
    testing::TempFolder root;
    fs::path base = fs::canonical(root.path());
    testing::write_text(base / "outside/secret.txt", "secret");
    testing::write_text(base / "home/docs/list.csv", "list");
    fs::path checked_new = base / "home/docs/new.csv";
    fs::path checked_existing = base / "home/docs/list.csv";
    EXPECT_EQ(open_error(checked_existing, O_RDONLY), 0);

    // The folder on the way becomes a link out.
    fs::rename(base / "home/docs", base / "home/docs-moved");
    fs::create_symlink(base / "outside", base / "home/docs");
    EXPECT_EQ(open_error(checked_new, O_WRONLY | O_CREAT), ELOOP);
    EXPECT_FALSE(fs::exists(base / "outside/new.csv"));
    EXPECT_EQ(open_error(base / "home/docs/secret.txt", O_RDONLY), ELOOP);

    // The file itself becomes a link out.
    fs::remove(base / "home/docs");
    fs::rename(base / "home/docs-moved", base / "home/docs");
    fs::remove(checked_existing);
    fs::create_symlink(base / "outside/secret.txt", checked_existing);
    EXPECT_EQ(open_error(checked_existing, O_WRONLY | O_TRUNC), ELOOP);
    EXPECT_EQ(testing::read_text(base / "outside/secret.txt"), "secret");
    fs::create_symlink(base / "outside/made.txt", checked_new);
    EXPECT_EQ(open_error(checked_new, O_WRONLY | O_CREAT), ELOOP);
    EXPECT_FALSE(fs::exists(base / "outside/made.txt"));
}

TEST(OpenCheckedPath, OpensAndCreatesAlongRealFolders)
{
    testing::TempFolder root;
    fs::path base = fs::canonical(root.path());
    fs::create_directories(base / "a/b");
    EXPECT_EQ(open_error(base / "a/b/new.txt", O_WRONLY | O_CREAT), 0);
    EXPECT_TRUE(fs::is_regular_file(base / "a/b/new.txt"));
    EXPECT_EQ(open_error(base / "a/missing/new.txt", O_WRONLY | O_CREAT), ENOENT);
    testing::write_text(base / "a/file", "x");
    EXPECT_EQ(open_error(base / "a/file/inner", O_RDONLY), ENOTDIR);
}

}
}
