#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "sql/data_folder.h"
#include "sql_test_support.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;
using testing::SqlHarness;

mode_t permission_bits(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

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
    std::function<void(const fs::path& folder, const fs::path& elsewhere)> plant;
    std::string refusal;
    std::string fix;
    std::optional<mode_t> kept_mode;
};

void make_folder(const fs::path& folder, mode_t mode)
{
    fs::create_directories(folder);
    ASSERT_EQ(::chmod(folder.c_str(), mode), 0) << folder;
}

std::vector<PlantedCase> planted_cases()
{
    const std::string database = "/quelna_production.db";
    return {
        {"folder-linked-to-a-folder-anyone-may-write",
         [](const fs::path& folder, const fs::path& elsewhere) {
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
             make_folder(folder, 0700);
             fs::create_directories(elsewhere);
             fs::create_symlink(elsewhere / "planted.db", folder.string() + database);
         },
         database + " is a symbolic link", "remove the link", std::nullopt},
        {"database-a-link-to-a-file",
         [database](const fs::path& folder, const fs::path& elsewhere) {
             make_folder(folder, 0700);
             fs::create_directories(elsewhere);
             testing::write_text(elsewhere / "planted.db", "");
             fs::create_symlink(elsewhere / "planted.db", folder.string() + database);
         },
         database + " is a symbolic link", "remove the link", std::nullopt},
        {"database-a-folder",
         [database](const fs::path& folder, const fs::path&) {
             make_folder(folder, 0700);
             fs::create_directories(folder.string() + database);
         },
         database + " is a folder, not a file", "move it away", std::nullopt},
    };
}

// The service is made at start-up: what was planted stops the start, and nothing is created.
TEST(SqlDataFolder, ThePlantedFolderOrDatabaseStopsTheStartAndNothingIsCreated)
{
    for (const PlantedCase& c : planted_cases()) {
        testing::TempFolder root;
        fs::path folder = root / "QVX";
        fs::path elsewhere = root / "elsewhere";
        c.plant(folder, elsewhere);
        std::vector<fs::path> before;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root.path()))
            before.push_back(entry.path());

        TaskRuntime runtime(2);
        Result<std::unique_ptr<SqlService>> service = SqlService::create(declare_migrations(), folder, runtime);
        ASSERT_FALSE(service.ok()) << c.name;
        EXPECT_NE(service.error().find(c.refusal), std::string::npos) << c.name << ": " << service.error();
        EXPECT_NE(service.error().find(c.fix), std::string::npos) << c.name << ": " << service.error();
        EXPECT_TRUE(service.error().starts_with("the data folder " + folder.string()) ||
                    service.error().starts_with("the database file " + folder.string()))
            << c.name << ": " << service.error();

        std::vector<fs::path> after;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root.path()))
            after.push_back(entry.path());
        EXPECT_EQ(after, before) << c.name << ": something was created";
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
        fs::path elsewhere = sql.folder().parent_path() / "elsewhere";
        c.plant(sql.folder(), elsewhere);
        std::string refused = sql.failure("load", {{"db", std::string(kProductionDatabase)}});
        EXPECT_NE(refused.find(c.refusal), std::string::npos) << c.name << ": " << refused;
        EXPECT_TRUE(nothing_at(elsewhere / "quelna_production.db")) << c.name;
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
    uid_t other = 0;
    if (::geteuid() == 0) {
        make_folder(folder, 0755);
        other = 65534;
        ASSERT_EQ(::chown(folder.c_str(), other, other), 0);
    } else {
        folder = "/usr";
    }
    Result<void> checked = check_data_folder(folder);
    ASSERT_FALSE(checked.ok());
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
        c.prepare(sql.folder());
        {
            TaskRuntime runtime(2);
            Result<std::unique_ptr<SqlService>> service =
                SqlService::create(declare_migrations(), sql.folder(), runtime);
            ASSERT_TRUE(service.ok()) << c.name << ": " << service.error();
        }
        EXPECT_EQ(sql.load(), Json(std::string(kProductionDatabase))) << c.name;
        EXPECT_EQ(sql.select("SELECT count(*) AS n FROM students"), Json::parse(R"([{"n":0}])")) << c.name;
    }
}

}
}
