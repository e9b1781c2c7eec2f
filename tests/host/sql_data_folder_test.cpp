/*
 * Checks that the SQL service refuses to start or load when the data folder or the database's own
 * files (the main file and its -wal and -shm companions) are of the wrong kind. The folder may be
 * a symbolic link, a file or writable by group or others; a file may be a link, a folder or owned
 * by another user. The checks also require that nothing is created or written through these
 * entries. planted_cases describes each bad layout with a function that builds it, parts of the
 * expected error text, and the mode a planted folder must keep. The same list drives a start-up
 * test and a load-after-start test. Other tests cover layouts of the user's own passing, a
 * database swapped for a link while running, and a link higher up the path being allowed.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "sql/data_folder.h"
#include "sql_test_support.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;
using testing::SqlHarness;
using testing::RawDatabase;

// lstat reads a link's own mode, not its target's, and the mask keeps the permission, setuid,
// setgid and sticky bits; a failed lstat is reported as a test failure and the zeroed struct
// yields 0.
mode_t permission_bits(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// True only when the path itself is absent; a dangling link counts as present, and any other error
// gives false.
bool nothing_at(const fs::path& path)
{
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::not_found;
}

// What was put in the data folder's place, or the database file's, before the first run:
// `plant` makes it inside the harness's temporary folder, `refusal` is a part of the text that
// says what is wrong and `fix` a part that says what to do; a folder that was there keeps
// `kept_mode`.
struct PlantedCase {
    const char* name;
    // folder is where the data folder belongs; elsewhere is a sibling path that planted links
    // point into, where nothing may be created.
    std::function<void(const fs::path& folder, const fs::path& elsewhere)> plant;
    std::string refusal;
    std::string fix;
    // Set only where the plant is a real folder, whose mode the service must leave as it was.
    std::optional<mode_t> kept_mode;
};

void make_folder(const fs::path& folder, mode_t mode)
{
    // create_directories applies the umask, so chmod sets the exact mode; ASSERT_EQ in a void
    // helper returns only from the helper, not from the calling test.
    fs::create_directories(folder);
    ASSERT_EQ(::chmod(folder.c_str(), mode), 0) << folder;
}

std::vector<PlantedCase> planted_cases()
{
    // The leading slash lets folder.string() + database form the database file's path inside
    // folder.
    const std::string database = "/quelna_production.db";
    return {
        {"folder-linked-to-a-folder-anyone-may-write",
         [](const fs::path& folder, const fs::path& elsewhere) {
             // The target is world-writable, yet the refusal expected is for the link itself.
             make_folder(elsewhere, 0777);
             fs::create_directory_symlink(elsewhere, folder);
         },
         " is a symbolic link", "remove the link", std::nullopt},
        {"folder-a-dangling-link",
         [](const fs::path& folder, const fs::path& elsewhere) { fs::create_directory_symlink(elsewhere, folder); },
         " is a symbolic link", "remove the link", std::nullopt},
        {"folder-anyone-may-write",
         [](const fs::path& folder, const fs::path&) { make_folder(folder, 0777); },
         " may be written by other users (mode 0777)", "chmod 700", 0777},
        {"folder-the-group-may-write",
         [](const fs::path& folder, const fs::path&) { make_folder(folder, 0770); },
         " may be written by other users (mode 0770)", "chmod 700", 0770},
        {"folder-a-file",
         [](const fs::path& folder, const fs::path&) { testing::write_text(folder, "not a folder"); },
         " is a file, not a folder", "move it away", std::nullopt},
        {"database-a-dangling-link",
         [database](const fs::path& folder, const fs::path& elsewhere) {
             // elsewhere exists but planted.db does not, so the database path is a link that
             // resolves to nothing.
             make_folder(folder, 0700);
             fs::create_directories(elsewhere);
             fs::create_symlink(elsewhere / "planted.db", folder.string() + database);
         },
         database + " is a symbolic link", "remove the link", std::nullopt},
        {"database-a-link-to-a-file",
         [database](const fs::path& folder, const fs::path& elsewhere) {
             make_folder(folder, 0700);
             fs::create_directories(elsewhere);
             // An empty target, so any write through the link would change its size, which the
             // load test checks.
             testing::write_text(elsewhere / "planted.db", "");
             fs::create_symlink(elsewhere / "planted.db", folder.string() + database);
         },
         database + " is a symbolic link", "remove the link", std::nullopt},
        {"database-a-folder",
         [database](const fs::path& folder, const fs::path&) {
             make_folder(folder, 0700);
             // A folder stands where the database file belongs.
             fs::create_directories(folder.string() + database);
         },
         database + " is a folder, not a file", "move it away", std::nullopt},
        {"index-a-link-beside-the-database",
         [database](const fs::path& folder, const fs::path& elsewhere) {
             make_folder(folder, 0700);
             // The database file itself is plain; only its -shm companion is a link.
             testing::write_text(folder.string() + database, "");
             fs::create_directories(elsewhere);
             testing::write_text(elsewhere / "planted.db", "");
             fs::create_symlink(elsewhere / "planted.db", folder.string() + database + "-shm");
         },
         database + "-shm is a symbolic link", "remove the link", std::nullopt},
        {"index-a-dangling-link-before-the-first-run",
         [database](const fs::path& folder, const fs::path& elsewhere) {
             make_folder(folder, 0700);
             // No database file and no elsewhere folder yet, so the -shm link dangles before any
             // run.
             fs::create_symlink(elsewhere / "planted.db", folder.string() + database + "-shm");
         },
         database + "-shm is a symbolic link", "remove the link", std::nullopt},
        {"log-a-link",
         [database](const fs::path& folder, const fs::path& elsewhere) {
             make_folder(folder, 0700);
             testing::write_text(folder.string() + database, "");
             fs::create_directories(elsewhere);
             testing::write_text(elsewhere / "planted.db", "");
             // As above, but the link replaces the -wal companion.
             fs::create_symlink(elsewhere / "planted.db", folder.string() + database + "-wal");
         },
         database + "-wal is a symbolic link", "remove the link", std::nullopt},
        {"log-a-folder",
         [database](const fs::path& folder, const fs::path&) {
             make_folder(folder, 0700);
             // A folder stands where the -wal companion belongs.
             fs::create_directories(folder.string() + database + "-wal");
         },
         database + "-wal is a folder, not a file", "move it away", std::nullopt},
    };
}

// The text must begin with one of four subjects followed directly by the folder's path; messages
// about the database's files pass too, because their paths begin with the folder's.
bool names_the_database_or_its_folder(const std::string& refusal, const fs::path& folder)
{
    for (const char* what : {"the data folder ", "the database file ", "the database's write-ahead log ",
                             "the database's shared-memory index "})
        if (refusal.starts_with(what + folder.string()))
            return true;
    return false;
}

// The service is made at start-up: what was planted stops the start, and nothing is created.
TEST(SqlDataFolder, ThePlantedFolderOrDatabaseStopsTheStartAndNothingIsCreated)
{
    for (const PlantedCase& c : planted_cases()) {
        // A fresh temporary root per case, so no case sees another's plant.
        testing::TempFolder root;
        fs::path folder = root / "QVX";
        fs::path elsewhere = root / "elsewhere";
        c.plant(folder, elsewhere);
        // Snapshot of every entry under root, compared after the failed start; the iterator does
        // not descend through directory links, and elsewhere is listed on its own since it sits
        // under root.
        std::vector<fs::path> before;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root.path()))
            before.push_back(entry.path());

        TaskRuntime runtime(2);
        // create is called directly, not through the harness, so the checks run at start-up
        // against the planted layout.
        Result<std::unique_ptr<SqlService>> service = SqlService::create(declare_migrations(), folder, runtime);
        ASSERT_FALSE(service.ok()) << c.name;
        EXPECT_NE(service.error().find(c.refusal), std::string::npos) << c.name << ": " << service.error();
        EXPECT_NE(service.error().find(c.fix), std::string::npos) << c.name << ": " << service.error();
        // The error must name the folder or one of the database's files by its full path.
        EXPECT_TRUE(names_the_database_or_its_folder(service.error(), folder)) << c.name << ": " << service.error();

        std::vector<fs::path> after;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root.path()))
            after.push_back(entry.path());
        EXPECT_EQ(after, before) << c.name << ": something was created";
        // Modes are checked only for planted folders: the service must refuse them without
        // tightening them.
        if (c.kept_mode) {
            EXPECT_EQ(permission_bits(folder), *c.kept_mode) << c.name;
        }
    }
}

// Planted after the start, it is refused by the load, which creates nothing through it either.
TEST(SqlDataFolder, ALoadRefusesWhatWasPlantedAndCreatesNothingThroughIt)
{
    for (const PlantedCase& c : planted_cases()) {
        SqlHarness sql;
        // elsewhere sits beside the harness's data folder, outside the folder being checked.
        fs::path elsewhere = sql.folder().parent_path() / "elsewhere";
        c.plant(sql.folder(), elsewhere);
        // The harness's service started before the plant, so this goes through the load's own
        // checks.
        std::string refused = sql.failure("load", {{"db", std::string(kProductionDatabase)}});
        EXPECT_NE(refused.find(c.refusal), std::string::npos) << c.name << ": " << refused;
        // No database may appear in the folder a link points into.
        EXPECT_TRUE(nothing_at(elsewhere / "quelna_production.db")) << c.name;
        // A planted.db that was made must still be empty; where none was made, the dangling link
        // must not have brought one into being.
        if (fs::is_regular_file(elsewhere / "planted.db")) {
            EXPECT_EQ(fs::file_size(elsewhere / "planted.db"), 0u) << c.name << ": the database was written through the link";
        } else {
            EXPECT_TRUE(nothing_at(elsewhere / "planted.db")) << c.name;
        }
        if (c.kept_mode) {
            EXPECT_EQ(permission_bits(sql.folder()), *c.kept_mode) << c.name;
        }
        // Nothing is registered: a statement still finds no database.
        EXPECT_EQ(sql.failure("execute", testing::SqlHarness::statement("SELECT 1")),
                  "database sqlite:quelna_production.db not loaded")
            << c.name;
    }
}

// A folder of another user's: the test makes one when it may give it away, and otherwise
// names a system folder, which is root's.
TEST(SqlDataFolder, AFolderOfAnotherUserIsRefused)
{
    testing::TempFolder root;
    fs::path folder = root / "QVX";
    // 0 is the owner expected for /usr in the branch without root.
    uid_t other = 0;
    if (::geteuid() == 0) {
        make_folder(folder, 0755);
        // As root, the folder is given to uid 65534, which the expected text then names.
        other = 65534;
        ASSERT_EQ(::chown(folder.c_str(), other, other), 0);
    } else {
        // Without root the folder cannot be given away, so an existing folder owned by uid 0 is
        // checked instead.
        folder = "/usr";
    }
    // check_data_folder is called on its own, with no service made.
    Result<void> checked = check_data_folder(folder);
    ASSERT_FALSE(checked.ok());
    // The whole text is compared, pinning both the uid and the advice.
    EXPECT_EQ(checked.error(), "the data folder " + folder.string() + " belongs to another user (uid " +
                                   std::to_string(other) +
                                   "): the institute's records are kept only in a folder of this user's own; "
                                   "remove it, or give it to this user (chown), and start again");
}

// What the host made itself, or a user made for it, passes, and the load goes on as always.
TEST(SqlDataFolder, AFolderAndDatabaseOfTheUsersOwnPass)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path& folder)> prepare;
    };
    // Layouts that must pass: no folder at all, a private folder, a folder others may only read
    // (only write access by others is refused), and an empty database file.
    const Case cases[] = {
        {"nothing-yet", [](const fs::path&) {}},
        {"private-folder", [](const fs::path& folder) { make_folder(folder, 0700); }},
        {"readable-folder", [](const fs::path& folder) { make_folder(folder, 0755); }},
        {"empty-database-file",
         [](const fs::path& folder) {
             make_folder(folder, 0700);
             testing::write_text(folder / "quelna_production.db", "");
         }},
    };
    for (const Case& c : cases) {
        SqlHarness sql;
        // The harness's folder is prepared before a second service is made over it.
        c.prepare(sql.folder());
        {
            // This service and its runtime live in their own scope, so both are destroyed before
            // the harness loads.
            TaskRuntime runtime(2);
            Result<std::unique_ptr<SqlService>> service =
                SqlService::create(declare_migrations(), sql.folder(), runtime);
            ASSERT_TRUE(service.ok()) << c.name << ": " << service.error();
        }
        // Load answers with the database's name, and an empty students table shows the migrations
        // ran on the prepared folder.
        EXPECT_EQ(sql.load(), Json(std::string(kProductionDatabase))) << c.name;
        EXPECT_EQ(sql.select("SELECT count(*) AS n FROM students"), Json::parse(R"([{"n":0}])")) << c.name;
    }
}

}
}

namespace qvx {
namespace {

// The database, its log or its index given to another user: who owns a file may read it, or
// swap what is in it, so the start stops. Only root can give a file away; another user cannot
// run this.
TEST(SqlDataFolder, ADatabaseFileOfAnotherUserStopsTheStartAndTheLoad)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user takes root";
    // The empty ending is the main file; -wal and -shm are its companions.
    for (const char* ending : {"", "-wal", "-shm"}) {
        SqlHarness sql;
        make_folder(sql.folder(), 0700);
        const fs::path file = sql.database_file().string() + ending;
        testing::write_text(file, "");
        // The harness was made before this chown, so its later load meets the foreign file for the
        // first time.
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        std::string expected = " belongs to another user (uid 65534), who could read or change the records through "
                               "it; remove it, or give it to this user (chown), and start again";

        TaskRuntime runtime(2);
        Result<std::unique_ptr<SqlService>> service = SqlService::create(declare_migrations(), sql.folder(), runtime);
        ASSERT_FALSE(service.ok()) << ending;
        // Only the end of the text is compared: the file's path followed by the ownership message.
        EXPECT_TRUE(service.error().ends_with(file.string() + expected)) << service.error();
        std::string refused = sql.failure("load", {{"db", std::string(kProductionDatabase)}});
        // The load must refuse with the same words as the start.
        EXPECT_TRUE(refused.ends_with(file.string() + expected)) << refused;
    }
}

// The database swapped for a link while the program runs: the load that every page action
// begins with refuses it, and a connection made after the swap opens nothing through it, so
// no write lands in the file the link names.
TEST(SqlDataFolder, ADatabaseSwappedForALinkWhileRunningTakesNoWriteIntoTheLinksTarget)
{
    // Every connection lives for one command, so the write after the swap opens a new one.
    SqlServiceOptions options;
    options.pool.max_lifetime = std::chrono::milliseconds(0);
    SqlHarness sql(declare_migrations(), options);
    sql.load();
    // A row written before the swap; it lands in the real file, which is then moved away.
    sql.execute("INSERT INTO expenses (amount, category, date) VALUES (1, 'Ink', '2025-03-01')");

    testing::TempFolder elsewhere;
    const fs::path other = elsewhere / "other.db";
    {
        // A plain database with an expenses table in another folder, to be the link's target.
        RawDatabase planted(other);
        ASSERT_EQ(planted.exec("CREATE TABLE expenses (id INTEGER PRIMARY KEY, amount REAL, category TEXT, date TEXT, "
                               "remarks TEXT)"),
                  SQLITE_OK);
    }
    // The target's bytes before any load or write, kept to show below that nothing changed them.
    const std::string planted_bytes = testing::read_text(other);
    // The real file is moved, not deleted, and a link to the other database takes its place.
    fs::rename(sql.database_file(), elsewhere / "moved-away.db");
    fs::create_symlink(other, sql.database_file());

    std::string refused = sql.failure("load", {{"db", std::string(kProductionDatabase)}});
    EXPECT_NE(refused.find(sql.database_file().string() + " is a symbolic link"), std::string::npos) << refused;

    // With no connection kept past one command, this insert opens a new connection, which must
    // also refuse the link.
    std::string write_refused = sql.failure(
        "execute",
        SqlHarness::statement("INSERT INTO expenses (amount, category, date) VALUES (2, 'Ink', '2025-03-02')"));
    EXPECT_EQ(write_refused, "error returned from database: (code: 1550) unable to open database file: the database "
                             "file " +
                                 sql.database_file().string() + " is a symbolic link: the database is opened only "
                                 "as a file of its own in the data folder; remove the link (and move the file it "
                                 "names into its place, if that is the database) and start again");
    // Unchanged bytes, no -wal beside the target and zero rows together show the insert never
    // reached it.
    EXPECT_EQ(testing::read_text(other), planted_bytes);
    EXPECT_TRUE(nothing_at(other.string() + "-wal"));
    RawDatabase check(other, SQLITE_OPEN_READONLY);
    EXPECT_EQ(check.scalar("SELECT count(*) FROM expenses"), "0");
}

}
}

namespace qvx {
namespace {

// The folders above the data folder may be reached through a link (a home folder moved to
// another disk, say): only the data folder and the database's own files must not be links.
TEST(SqlDataFolder, AFolderAboveTheDataFolderMayBeALink)
{
    testing::TempFolder root;
    fs::create_directories(root / "disk" / "home");
    // root/home is a link to root/disk/home, so the data folder's parent is reached through a
    // link.
    fs::create_directory_symlink(root / "disk" / "home", root / "home");
    const fs::path folder = root / "home" / "QVX";
    TaskRuntime runtime(2);
    // The data folder does not exist yet and is made through the linked parent.
    Result<std::unique_ptr<SqlService>> created = SqlService::create(declare_migrations(), folder, runtime);
    ASSERT_TRUE(created.ok()) << created.error();
    SqlService& service = *created.value();
    // Calls the service directly, without a harness.
    auto call = [&](const std::string& command, Json arguments) {
        return testing::call_service(service, command, testing::sql_call(command, std::move(arguments)));
    };
    Answer loaded = call("load", {{"db", std::string(kProductionDatabase)}});
    ASSERT_TRUE(loaded.ok) << testing::answer_json(loaded).dump();
    Answer inserted = call("execute", SqlHarness::statement("INSERT INTO expenses (amount, category, date) VALUES (3, "
                                                             "'Ink', '2025-03-01')"));
    EXPECT_TRUE(inserted.ok) << testing::answer_json(inserted).dump();
    // Connections are closed before the file is opened raw at its real location under disk/home.
    service.close_all();
    RawDatabase raw(root / "disk" / "home" / "QVX" / "quelna_production.db", SQLITE_OPEN_READONLY);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM expenses"), "1");
}

}
}
