/*
 * Checks the plain helpers behind the file dialogs. They turn filters into file-type entries with
 * patterns, pick a default extension and append it, split a default path into folder and name, and
 * make a glob match any letter case. Only plan_default_path looks at the file system, through a
 * temporary folder.
 */
#include <gtest/gtest.h>

#include "platform/file_dialog_rules.h"
#include "platform/gtk/gtk_dialogs.h"
#include "test_support.h"

namespace qvx {
namespace {

const std::vector<FileFilter> kDatabaseFilter{{"Database Files", {"db"}}};

TEST(FileTypeEntries, GiveOneEntryPerFilterWithStarDotPatterns)
{
    // Each extension becomes a star-dot pattern. The patterns are joined with semicolons when one
    // entry holds several.
    std::vector<FileTypeEntry> entries =
        file_type_entries({{"Database Files", {"db", "sqlite"}}, {"Spreadsheets", {"csv"}}});
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "Database Files");
    EXPECT_EQ(entries[0].patterns, (std::vector<std::string>{"*.db", "*.sqlite"}));
    EXPECT_EQ(entries[0].joined_patterns(), "*.db;*.sqlite");
    EXPECT_EQ(entries[1].joined_patterns(), "*.csv");
}

TEST(FileTypeEntries, OfferAllFilesWithoutFilters)
{
    // An empty filter list yields one catch-all entry rather than none.
    std::vector<FileTypeEntry> entries = file_type_entries({});
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "All Files");
    EXPECT_EQ(entries[0].joined_patterns(), "*.*");
}

TEST(DefaultExtension, ComesFromTheFirstExtensionOfTheFirstFilter)
{
    EXPECT_EQ(default_extension({{"Database Files", {"db", "sqlite"}}, {"Text", {"txt"}}}), "db");
    EXPECT_EQ(default_extension({}), std::nullopt);
    // Only the first filter's first extension counts. An empty first filter gives none even though
    // a later one has txt, and a bare star is no extension.
    EXPECT_EQ(default_extension({{"Nothing", {}}, {"Text", {"txt"}}}), std::nullopt);
    EXPECT_EQ(default_extension({{"Anything", {"*"}}}), std::nullopt);
}

TEST(WithDefaultExtension, AddsItOnlyToANameWithoutOne)
{
    struct Case {
        const char* chosen;
        const char* answered;
    };
    // A dot in a folder name or at the start of the last part is no extension. A trailing dot is
    // filled in without being doubled, and a name with another extension keeps it.
    for (const Case& c : {Case{"/home/a/mybackup", "/home/a/mybackup.db"},
                          Case{"/home/a/mybackup.db", "/home/a/mybackup.db"},
                          Case{"/home/a/notes.txt", "/home/a/notes.txt"},
                          Case{"/home/a/TarvoComputer_Backup_2026-12-16", "/home/a/TarvoComputer_Backup_2026-12-16.db"},
                          Case{"/home/a.b/mybackup", "/home/a.b/mybackup.db"},
                          Case{"/home/a/.hidden", "/home/a/.hidden.db"},
                          Case{"/home/a/name.", "/home/a/name.db"},
                          Case{"mybackup", "mybackup.db"}}) {
        EXPECT_EQ(with_default_extension(c.chosen, kDatabaseFilter), c.answered) << c.chosen;
    }
    EXPECT_EQ(with_default_extension("/home/a/mybackup", {}), "/home/a/mybackup");
}

TEST(PlanDefaultPath, OpensAnExistingFolderOrOffersTheLastPartAsName)
{
    testing::TempFolder folder;
    DefaultPathPlan existing = plan_default_path(folder.path().string());
    EXPECT_EQ(existing.folder, folder.path());
    EXPECT_EQ(existing.name, std::nullopt);

    // backup.db is never created. A last part that names no folder is offered as the name, and its
    // parent as the folder.
    DefaultPathPlan named = plan_default_path((folder / "backup.db").string());
    EXPECT_EQ(named.folder, folder.path());
    EXPECT_EQ(named.name, "backup.db");

    DefaultPathPlan bare = plan_default_path("TarvoComputer_Backup_2026-12-16.db");
    EXPECT_EQ(bare.folder, std::nullopt);
    EXPECT_EQ(bare.name, "TarvoComputer_Backup_2026-12-16.db");

    DefaultPathPlan none = plan_default_path("");
    EXPECT_EQ(none.folder, std::nullopt);
    EXPECT_EQ(none.name, std::nullopt);
}

TEST(CaseInsensitiveGlob, MatchesEveryLetterCase)
{
    // Each letter becomes a two-case bracket; digits and punctuation stay as they are.
    EXPECT_EQ(case_insensitive_glob("*.db"), "*.[dD][bB]");
    EXPECT_EQ(case_insensitive_glob("*.MP4"), "*.[mM][pP]4");
}

}
}
