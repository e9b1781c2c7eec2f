/*
 * Checks when an extension folder may be trusted: each case builds a folder as the build leaves
 * it, changes it one way, and expects check_extension_folder either to pass or to fail with an
 * error containing the given words. Further tests cover owners other than the user, which only
 * root can set up, and that the folder is found beside the running test binary.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "platform/extension_folder.h"
#include "test_support.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

// An extension folder as the build leaves it: the bridge's module alone, writable by its owner.
fs::path trusted_folder(const testing::TempFolder& root)
{
    fs::path folder = root / kExtensionFolderName;
    fs::create_directory(folder);
    // Owner may do anything, while group and others may only list and enter, so nobody but the
    // owner can add or replace modules.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    testing::write_text(folder / kBridgeExtensionFile, "module");
    // No write bit for group or others: the case that adds others_write to this file must then
    // fail.
    fs::permissions(folder / kBridgeExtensionFile, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    return folder;
}

TEST(ExtensionFolder, TrustsOnlyAFolderNobodyElseCanChange)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path& folder)> change;
        // Otherwise a piece of the expected error text, matched with find rather than compared
        // whole.
        const char* error;  // null: trusted
    };
    const Case cases[] = {
        {"as built", [](const fs::path&) {}, nullptr},
        {"a second module of the owner's", [](const fs::path& folder) { testing::write_text(folder / "other.so", "m"); },
         nullptr},
        {"a folder the group may write",
         [](const fs::path& folder) { fs::permissions(folder, fs::perms::group_write, fs::perm_options::add); },
         "may be changed by someone other"},
        {"a folder anyone may write",
         [](const fs::path& folder) { fs::permissions(folder, fs::perms::others_write, fs::perm_options::add); },
         "may be changed by someone other"},
        {"a module anyone may write",
         [](const fs::path& folder) {
             fs::permissions(folder / kBridgeExtensionFile, fs::perms::others_write, fs::perm_options::add);
         },
         "may be changed by someone other"},
        {"a module that is a link",
         [](const fs::path& folder) {
             // The module is moved outside the folder and a link put in its place, so the name
             // still resolves to a real file yet must be refused.
             fs::rename(folder / kBridgeExtensionFile, folder.parent_path() / "elsewhere.so");
             fs::create_symlink(folder.parent_path() / "elsewhere.so", folder / kBridgeExtensionFile);
         },
         "is not a regular file"},
        {"a subfolder", [](const fs::path& folder) { fs::create_directory(folder / "more"); }, "is not a regular file"},
        {"no bridge module", [](const fs::path& folder) { fs::remove(folder / kBridgeExtensionFile); },
         "holds no qvx-bridge-extension.so"},
        {"no folder", [](const fs::path& folder) { fs::remove_all(folder); }, "there is no extension folder"},
        {"a folder that is a link",
         [](const fs::path& folder) {
             // The real folder is renamed and a directory link takes its name, so the path still
             // opens but the folder isn't its own.
             fs::rename(folder, folder.parent_path() / "real");
             fs::create_directory_symlink(folder.parent_path() / "real", folder);
         },
         "not a folder of its own"},
    };
    for (const Case& test : cases) {
        // A fresh root per case, so one case's change never reaches the next.
        testing::TempFolder root;
        fs::path folder = trusted_folder(root);
        test.change(folder);
        // The current effective user is the one the folder should belong to.
        Result<void> checked = check_extension_folder(folder, geteuid());
        if (!test.error) {
            EXPECT_TRUE(checked) << test.name << ": " << checked.error();
            continue;
        }
        ASSERT_FALSE(checked) << test.name;
        EXPECT_NE(checked.error().find(test.error), std::string::npos) << test.name << ": " << checked.error();
    }
}

TEST(ExtensionFolder, TrustsOnlyTheUserAndRootAsOwners)
{
    testing::TempFolder root;
    fs::path folder = trusted_folder(root);
    const unsigned someone_else = 54321;
    // A non-root run cannot chown, so it only checks that its own folder is refused for another
    // uid.
    if (geteuid() != 0) {
        // Only root can hand the folder to someone else; the user's own folder is checked
        // against another user instead.
        EXPECT_FALSE(check_extension_folder(folder, someone_else));
        return;
    }
    // Root's folder is trusted for any user: root could change the program itself.
    EXPECT_TRUE(check_extension_folder(folder, someone_else));
    // Module now owned by someone_else inside root's folder: trusted for that user, refused for
    // someone_else + 1.
    ASSERT_EQ(chown((folder / kBridgeExtensionFile).c_str(), someone_else, someone_else), 0);
    EXPECT_TRUE(check_extension_folder(folder, someone_else));
    Result<void> other_user = check_extension_folder(folder, someone_else + 1);
    ASSERT_FALSE(other_user);
    EXPECT_NE(other_user.error().find("may be changed by someone other"), std::string::npos) << other_user.error();
}

TEST(ExtensionFolder, IsBesideTheRunningExecutable)
{
    Result<fs::path> folder = extension_folder_of_this_executable();
    ASSERT_TRUE(folder) << folder.error();
    EXPECT_EQ(folder.value().filename(), kExtensionFolderName);
    EXPECT_TRUE(fs::exists(folder.value().parent_path() / "host_tests"));
}

}
}
