/*
 * Tests the command permission table loaded from config/permissions.json, the glob matcher for
 * window labels and paths, and the file-system path check. A command key is granted only to an
 * exact window label from the page's own origin. The grants that match give the call's path scope.
 * is_path_allowed and check_path_access resolve links and the deepest existing folder, then match
 * the canonical path against the scope's allow and deny patterns and the paths picked in dialogs.
 * PathUse::WriteName judges the final name where it stands rather than where a link leads.
 */
#include <gtest/gtest.h>

#include "permissions/pattern.h"
#include "permissions/permission_table.h"
#include "test_support.h"

namespace qvx {
namespace {

// Reads the real configuration from the source tree, so these tests follow that file. EXPECT
// rather than ASSERT is used because the helper returns a value; the error text is streamed only
// when the load failed.
CommandPermissionTable load_table()
{
    Result<CommandPermissionTable> table =
        CommandPermissionTable::from_json(testing::source_file("config/permissions.json"));
    EXPECT_TRUE(table.ok()) << (table.ok() ? "" : table.error());
    return std::move(table).value();
}

TEST(PermissionTable, HoldsEveryGrantedKey)
{
    // Tied to the count of keys in config/permissions.json, so adding or removing a granted
    // command there changes this number.
    EXPECT_EQ(load_table().granted_key_count(), 117u);
}

TEST(PermissionTable, ChecksKeysLabelsAndOrigins)
{
    CommandPermissionTable table = load_table();
    struct Case {
        const char* key;
        const char* window;
        CallerOrigin origin;
        // How many grants match the call; check_command_access answers an empty optional when the
        // call is refused.
        std::size_t grants;  // 0: refused
    };
    // Labels and key prefixes are compared in exact case ("Main", "plugin:SQL"), a remote origin
    // is refused even for a granted key, and a key missing its plugin: prefix or naming an
    // ungranted command gets nothing.
    const Case cases[] = {
        {"plugin:sql|select", "main", CallerOrigin::page(), 2},
        {"plugin:sql|load", "main", CallerOrigin::page(), 2},
        {"plugin:sql|execute", "main", CallerOrigin::page(), 1},
        {"plugin:sql|check_backup", "main", CallerOrigin::page(), 1},
        {"plugin:sql|check_backup", "main", CallerOrigin::remote("https://example.org/"), 0},
        {"plugin:fs|read_file", "main", CallerOrigin::page(), 2},
        {"plugin:fs|write_file", "main", CallerOrigin::page(), 1},
        {"plugin:dialog|message", "main", CallerOrigin::page(), 1},
        {"plugin:http|fetch", "main", CallerOrigin::page(), 1},
        {"plugin:sql|select", "Main", CallerOrigin::page(), 0},
        {"plugin:sql|select", "settings", CallerOrigin::page(), 0},
        {"plugin:sql|select", "main", CallerOrigin::remote("https://example.org/"), 0},
        {"plugin:dialog|confirm", "main", CallerOrigin::page(), 0},
        {"plugin:fs|read", "main", CallerOrigin::page(), 0},
        {"plugin:fs|remove", "main", CallerOrigin::page(), 0},
        {"plugin:SQL|select", "main", CallerOrigin::page(), 0},
        {"sql|select", "main", CallerOrigin::page(), 0},
    };
    for (const Case& c : cases) {
        // The window label is passed twice, as both window and webview, as the dispatcher does for
        // a page in its own window.
        auto grants = table.check_command_access(c.key, c.window, c.window, c.origin);
        EXPECT_EQ(grants ? grants->size() : 0, c.grants) << c.key << " from " << c.window;
    }
}

TEST(PermissionTable, FormsTheCallScopeFromScopedGrants)
{
    CommandPermissionTable table = load_table();
    auto load = table.check_command_access("plugin:sql|load", "main", "main", CallerOrigin::page());
    ASSERT_TRUE(load);
    // Grants for plugin:sql|load carry no scope, so the call scope is empty.
    EXPECT_TRUE(table.call_scope(*load).allow.empty());

    auto read = table.check_command_access("plugin:fs|read_file", "main", "main", CallerOrigin::page());
    ASSERT_TRUE(read);
    PathScope scope = table.call_scope(*read);
    // The allow patterns from read_file's two grants are gathered in this order, with no deny.
    EXPECT_EQ(scope.allow, (std::vector<std::string>{"$APPDATA/**", "$APPLOCALDATA/**", "$HOME/**"}));
    EXPECT_TRUE(scope.deny.empty());
    // The fs plugin has no global scope in the configuration.
    EXPECT_TRUE(table.global_scope("fs").allow.empty());
}

TEST(PermissionTable, RefusesAGrantNamingAMissingScope)
{
    // The override refers to scope 9 while commandScopes is empty, so the whole table is refused
    // rather than the grant being dropped.
    auto table = CommandPermissionTable::from_json(R"({
        "standardGrant": {"windows": ["main"], "webviews": [], "origin": "local"},
        "commands": {"fs": ["read_file"]},
        "grantOverrides": {"plugin:fs|read_file": [{"scope": 9}]},
        "commandScopes": {}
    })");
    ASSERT_FALSE(table.ok());
    // The error must name the missing scope so that the configuration can be corrected.
    EXPECT_NE(table.error().find("scope 9"), std::string::npos);
}

TEST(PatternMatcher, LabelsAndPaths)
{
    struct Case {
        const char* pattern;
        const char* text;
        PatternKind kind;
        bool matches;
    };
    const Case cases[] = {
        {"main", "main", PatternKind::Label, true},
        {"main", "Main", PatternKind::Label, false},
        {"ma*", "main/x", PatternKind::Label, true},
        {"*", "a\\b", PatternKind::Label, true},
        {"/data/QVX/**", "/data/QVX/a/b/c/file.db", PatternKind::Path, true},
        // Names that differ only in letter case are different files here.
        {"/data/QVX/**", "/DATA/qvx/a/b/c/file.db", PatternKind::Path, false},
        {"/data/QVX/**", "/data/qvx/file.db", PatternKind::Path, false},
        {"/data/*.db", "/data/backup.DB", PatternKind::Path, false},
        {"/data/QVX/**", "\\data\\QVX\\a\\file.db", PatternKind::Path, true},
        {"/data/QVX/**", "/data/QVX", PatternKind::Path, true},
        {"/data/QVX/**", "/data/QVXY/file.db", PatternKind::Path, false},
        {"/data/QVX/*", "/data/QVX/file.db", PatternKind::Path, true},
        {"/data/QVX/*", "/data/QVX/a/file.db", PatternKind::Path, false},
        {"/data/*.db", "/data/.hidden.db", PatternKind::Path, true},
        {"/data/**/x.db", "/data/x.db", PatternKind::Path, true},
        {"/data/**/x.db", "/data/a/b/x.db", PatternKind::Path, true},
        {"/data/**/x.db", "/data/a/b/y.db", PatternKind::Path, false},
        {"/dätä/**", "/DÄTÄ/file", PatternKind::Path, false},
        {"/dätä/**", "/dätä/file", PatternKind::Path, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pattern_matches(c.pattern, c.text, c.kind), c.matches) << c.pattern << " ~ " << c.text;
}

class PathCheck : public ::testing::Test {
protected:
    // A temporary folder, so links and files made by a test stay under one root.
    testing::TempFolder m_root;
    // The three folders stand for the variables the scope names under the temporary root; $HOME is
    // home, as the deny test shows.
    PathVariables m_variables{m_root / "roaming/QVX", m_root / "local/QVX", m_root / "home"};
    // Every granted folder at any depth, with no deny to begin with.
    PathScope m_scope{{"$APPDATA/**", "$APPLOCALDATA/**", "$HOME/**"}, {}};

    bool allowed(const std::filesystem::path& path, std::vector<std::filesystem::path> picked = {}) const
    {
        // The empty argument leaves everything but the scope, the picked paths and the variables
        // at their defaults.
        return is_path_allowed(path, m_scope, {}, picked, m_variables);
    }
};

TEST_F(PathCheck, AllowsTheGrantedFoldersAtAnyDepth)
{
    std::filesystem::create_directories(m_root / "roaming/QVX/a/b/c");
    EXPECT_TRUE(allowed(m_root / "roaming/QVX/a/b/c/file.db"));
    // A file not yet on disk inside a granted folder is allowed.
    EXPECT_TRUE(allowed(m_root / "roaming/QVX/not-yet-there.db"));
    EXPECT_TRUE(allowed(m_root / "home/Documents/list.csv"));
    EXPECT_FALSE(allowed(m_root / "elsewhere/file.db"));
    // An absolute path outside the temporary root matches no grant.
    EXPECT_FALSE(allowed("/etc/passwd"));
}

// A link is judged by its target: one in home leading out is refused, and one outside leading into
// home is allowed.
TEST_F(PathCheck, JudgesASymbolicLinkByItsTarget)
{
    testing::write_text(m_root / "elsewhere/secret.txt", "x");
    testing::write_text(m_root / "home/notes.txt", "y");
    std::filesystem::create_directories(m_root / "home");
    std::filesystem::create_symlink(m_root / "elsewhere/secret.txt", m_root / "home/link-out.txt");
    std::filesystem::create_symlink(m_root / "home/notes.txt", m_root / "elsewhere-link.txt");
    EXPECT_FALSE(allowed(m_root / "home/link-out.txt"));
    EXPECT_TRUE(allowed(m_root / "elsewhere-link.txt"));
}

// For a write, the final name is judged where it stands, since the write replaces the link.
// Folders on the way are still followed, so a linked folder leading out is refused.
TEST_F(PathCheck, JudgesTheNameAWriteReplacesWhereItStands)
{
    testing::write_text(m_root / "elsewhere/secret.txt", "x");
    testing::write_text(m_root / "home/notes.txt", "y");
    std::filesystem::create_directories(m_root / "real-home");
    std::filesystem::create_symlink(m_root / "elsewhere/secret.txt", m_root / "home/link-out.txt");
    std::filesystem::create_symlink(m_root / "home/notes.txt", m_root / "elsewhere-link.txt");
    std::filesystem::create_symlink(m_root / "elsewhere", m_root / "home/linked-folder");
    auto write_allowed = [&](const std::filesystem::path& path, std::vector<std::filesystem::path> picked = {}) {
        return check_path_access(path, m_scope, {}, picked, m_variables, PathUse::WriteName).has_value();
    };
    // The link itself is what a write replaces: in a granted folder it may be, outside it not,
    // wherever it leads. A linked folder on the way still leads where it leads.
    EXPECT_TRUE(write_allowed(m_root / "home/link-out.txt"));
    EXPECT_FALSE(write_allowed(m_root / "elsewhere-link.txt"));
    EXPECT_FALSE(write_allowed(m_root / "home/linked-folder/new.txt"));
    EXPECT_FALSE(write_allowed(m_root / "home/linked-folder/secret.txt"));
    // A name picked in a dialog stays the one allowed when a link is put there afterwards.
    std::filesystem::path picked = m_root / "usb/backup.db";
    std::filesystem::create_directories(m_root / "usb");
    // A picked path stays allowed for writing even after a link is put there, because WriteName
    // does not follow the last name.
    EXPECT_TRUE(write_allowed(picked, {picked}));
    std::filesystem::create_symlink(m_root / "home/notes.txt", picked);
    EXPECT_TRUE(write_allowed(picked, {picked}));
    // Picking one file grants that exact path only, not its folder.
    EXPECT_FALSE(write_allowed(m_root / "usb/other.db", {picked}));
    std::optional<std::filesystem::path> checked =
        check_path_access(m_root / "home/link-out.txt", m_scope, {}, {}, m_variables, PathUse::WriteName);
    ASSERT_TRUE(checked.has_value());
    // The answer is the canonical parent joined with the unresolved name, not the target of the
    // link.
    EXPECT_EQ(*checked, std::filesystem::canonical(m_root / "home") / "link-out.txt");
}

// Without the picked list the file lies outside every grant; with it, only that exact file is
// allowed.
TEST_F(PathCheck, AllowsAPickedFileForTheRun)
{
    testing::write_text(m_root / "usb/backup.db", "x");
    EXPECT_FALSE(allowed(m_root / "usb/backup.db"));
    EXPECT_TRUE(allowed(m_root / "usb/backup.db", {m_root / "usb/backup.db"}));
    EXPECT_FALSE(allowed(m_root / "usb/other.db", {m_root / "usb/backup.db"}));
}

TEST_F(PathCheck, ADenyAlwaysWins)
{
    m_scope.deny.push_back("$HOME/private/**");
    EXPECT_FALSE(allowed(m_root / "home/private/diary.txt"));
    EXPECT_TRUE(allowed(m_root / "home/public/notes.txt"));
}

TEST_F(PathCheck, MatchesThroughACanonicalisedGrantedFolder)
{
    // The data folder reached through a link: the grant's canonical form still covers it.
    std::filesystem::create_directories(m_root / "real-home");
    std::filesystem::create_symlink(m_root / "real-home", m_root / "home");
    testing::write_text(m_root / "real-home/file.txt", "z");
    EXPECT_TRUE(allowed(m_root / "home/file.txt"));
}

// Folders and picked files are matched in exact letter case, so Home, ROAMING and Backup.db each
// name other places.
TEST_F(PathCheck, TellsApartFoldersThatDifferOnlyInLetterCase)
{
    testing::write_text(m_root / "home/notes.txt", "mine");
    testing::write_text(m_root / "Home/notes.txt", "a sibling's");
    testing::write_text(m_root / "ROAMING/QVX/quelna_production.db", "x");
    EXPECT_TRUE(allowed(m_root / "home/notes.txt"));
    EXPECT_FALSE(allowed(m_root / "Home/notes.txt"));
    EXPECT_FALSE(allowed(m_root / "Home/new.txt"));
    EXPECT_FALSE(allowed(m_root / "ROAMING/QVX/quelna_production.db"));

    testing::write_text(m_root / "usb/Backup.db", "x");
    testing::write_text(m_root / "usb/backup.db", "y");
    EXPECT_TRUE(allowed(m_root / "usb/Backup.db", {m_root / "usb/Backup.db"}));
    EXPECT_FALSE(allowed(m_root / "usb/backup.db", {m_root / "usb/Backup.db"}));
}

// A missing path is judged by resolving its deepest existing folder. home/link leads to elsewhere,
// so new files there are refused, even below a missing subfolder. home/real is missing, so home
// decides. elsewhere/to-data leads into the data folder, so a new file there is allowed.
TEST_F(PathCheck, JudgesAFileNotYetThereByItsDeepestExistingFolder)
{
    std::filesystem::create_directories(m_root / "home");
    std::filesystem::create_directories(m_root / "elsewhere/deeper");
    std::filesystem::create_directories(m_root / "roaming/QVX");
    std::filesystem::create_symlink(m_root / "elsewhere", m_root / "home/link");
    std::filesystem::create_symlink(m_root / "roaming/QVX", m_root / "elsewhere/to-data");
    struct Case {
        const char* path;
        bool allowed;
    };
    for (const Case& c : {Case{"home/link/new.txt", false}, Case{"home/link/deeper/new.txt", false},
                          Case{"home/link/missing/new.txt", false}, Case{"home/real/new.txt", true},
                          // A link from outside into a granted folder leads to a granted file.
                          Case{"elsewhere/to-data/new.db", true}}) {
        EXPECT_EQ(allowed(m_root / c.path), c.allowed) << c.path;
    }
}


TEST_F(PathCheck, AnswersTheCanonicalPathItChecked)
{
    std::filesystem::create_directories(m_root / "real-home/docs");
    std::filesystem::create_symlink(m_root / "real-home", m_root / "home");
    testing::write_text(m_root / "real-home/docs/list.csv", "x");
    // The temporary root may itself sit under a link, so the expected paths are built from its
    // canonical form.
    std::filesystem::path canonical_root = std::filesystem::canonical(m_root.path());
    struct Case {
        const char* asked;
        const char* checked;
    };
    for (const Case& c : {Case{"home/docs/list.csv", "real-home/docs/list.csv"},
                          Case{"home/docs/new.csv", "real-home/docs/new.csv"},
                          Case{"home/new/deeper/x.csv", "real-home/new/deeper/x.csv"}}) {
        // For a missing tail, the answer is the canonical existing prefix with the remaining parts
        // appended, e.g. home/new/deeper/x.csv gives real-home/new/deeper/x.csv.
        std::optional<std::filesystem::path> checked = check_path_access(m_root / c.asked, m_scope, {}, {}, m_variables);
        ASSERT_TRUE(checked.has_value()) << c.asked;
        EXPECT_EQ(*checked, canonical_root / c.checked) << c.asked;
    }
    // A refused path gives no answer at all.
    EXPECT_EQ(check_path_access(m_root / "elsewhere/x", m_scope, {}, {}, m_variables), std::nullopt);
}

}
}
