/*
 * Tests the "sql" host service through `SqlHarness`. It covers what is refused before a load and
 * which connection texts a load accepts: lowercase `sqlite:`, a plain or percent-encoded file name
 * in the data folder, and known query parameters. It checks that close leaves the text registered
 * as a closed pool until the next load. It checks that no statement reaches another file, that an
 * existing journal mode is kept, and that foreign keys are on for every pooled connection. The
 * last part builds the service from `host_service_factories` with an application handle, as the
 * run routine does, and checks that the exit event closes every pool.
 */
#include "app/app_context.h"
#include "app/host_services.h"
#include "config/app_folders.h"
#include "platform/dialog_layer.h"
#include "sql_test_support.h"

namespace qvx {
namespace {

using testing::RawDatabase;
using testing::SqlHarness;

const std::string kDb(kProductionDatabase);

TEST(SqlService, StatementsBeforeAnyLoadAreRefused)
{
    SqlHarness sql;
    // With no text given, `execute` and `select` use the production text. Before any load each
    // command is refused, `close` included.
    EXPECT_EQ(sql.failure("execute", SqlHarness::statement("SELECT 1")), "database " + kDb + " not loaded");
    EXPECT_EQ(sql.failure("select", SqlHarness::statement("SELECT 1")), "database " + kDb + " not loaded");
    EXPECT_EQ(sql.failure("close", {{"db", kDb}}), "database " + kDb + " not loaded");
    EXPECT_FALSE(std::filesystem::exists(sql.folder())) << "no database is opened before the first load";
}

TEST(SqlService, LoadRefusesTextsThatAreNotSqlite)
{
    SqlHarness sql;
    // Only texts starting with lowercase `sqlite:` are accepted. A bare name, another scheme,
    // uppercase and the empty text are each refused, and the error echoes the text.
    for (std::string text : {"quelna_production.db", "postgres:quelna_production.db", "SQLITE:x.db", ""})
        EXPECT_EQ(sql.failure("load", {{"db", text}}), "invalid connection url: " + text);
}

TEST(SqlService, CloseLeavesTheTextRegisteredAsAClosedPoolUntilTheNextLoad)
{
    SqlHarness sql;
    sql.load();
    sql.load("sqlite:other.db");
    EXPECT_EQ(sql.ok("close", {{"db", kDb}}), Json(true));
    // The closed text is still registered, so the error is about the closed pool rather than "not
    // loaded". The other text's pool is untouched.
    EXPECT_EQ(sql.failure("execute", SqlHarness::statement("SELECT 1")),
              "attempted to acquire a connection on a closed pool");
    EXPECT_EQ(sql.select("SELECT 1 AS one", Json::array(), "sqlite:other.db"), Json::parse(R"([{"one":1}])"));

    // Without a text every pool closes.
    EXPECT_EQ(sql.ok("close", Json::object()), Json(true));
    EXPECT_EQ(sql.failure("select", SqlHarness::statement("SELECT 1", Json::array(), "sqlite:other.db")),
              "attempted to acquire a connection on a closed pool");
    // Close-all leaves a never-loaded text just as unknown as before.
    EXPECT_EQ(sql.failure("close", {{"db", "sqlite:never.db"}}), "database sqlite:never.db not loaded");

    // A load replaces the closed pool. The single bookkeeping row shows the migration was not
    // repeated.
    sql.load();
    EXPECT_EQ(sql.select("SELECT count(*) AS n FROM _schema_migrations"), Json::parse(R"([{"n":1}])"));
}

TEST(SqlService, TwoTextsForOneFileAreTwoPools)
{
    SqlHarness sql;
    sql.load();
    // The "./" spelling is a different text, hence a second pool on the same file. It still reads
    // the row written through the first pool after that pool is closed.
    sql.load("sqlite:./quelna_production.db");
    sql.execute("INSERT INTO expenses (amount, category, date) VALUES ($1, $2, $3)", {250, "Tea", "2025-02-01"});
    sql.ok("close", {{"db", kDb}});
    // The integer 250 comes back as 250.0, a real, from the `amount` column.
    EXPECT_EQ(sql.select("SELECT amount FROM expenses", Json::array(), "sqlite:./quelna_production.db"),
              Json::parse(R"([{"amount":250.0}])"));
}

TEST(SqlService, LoadRefusesTextsNamingAnythingButAFileInTheDataFolder)
{
    SqlHarness sql;
    testing::TempFolder elsewhere;
    const std::string absolute = (elsewhere.path() / "abs.db").string();
    // The refused texts name a parent, an absolute path, a subfolder, percent-encoded escapes
    // (decoded before the check), empty or dot names, memory mode, an embedded NUL, and a parent
    // path with a query parameter.
    for (std::string text : std::initializer_list<std::string>{"sqlite:../x.db", "sqlite:" + absolute, "sqlite:sub/x.db", "sqlite:./sub/x.db",
                             "sqlite:%2E%2E%2Fx.db", "sqlite:..%2fx.db", "sqlite:%2Ftmp%2Fx.db", "sqlite:",
                             "sqlite:.", "sqlite:..", "sqlite:./", "sqlite:?mode=memory", "sqlite:x.db%00.txt",
                             "sqlite:../x.db?mode=ro"})
        EXPECT_EQ(sql.failure("load", {{"db", text}}), "invalid connection url: " + text);
    // A refused load has made no file or folder, inside the data folder or out of it.
    EXPECT_FALSE(std::filesystem::exists(elsewhere.path() / "abs.db"));
    EXPECT_FALSE(std::filesystem::exists(sql.folder().parent_path() / "x.db"));
    EXPECT_FALSE(std::filesystem::exists(sql.folder() / "sub"));

    // A file name, with or without "./" before it, is a file of the data folder.
    for (std::string text : {"sqlite:x.db", "sqlite:./x.db", "sqlite:..x.db"})
        EXPECT_EQ(sql.load(text), Json(text));
    EXPECT_TRUE(std::filesystem::exists(sql.database_file("x.db")));
    EXPECT_TRUE(std::filesystem::exists(sql.database_file("..x.db")));
}

TEST(SqlService, NoStatementCreatesOrOpensAnotherFileAndTheCheckpointWorks)
{
    SqlHarness sql;
    sql.load();
    testing::TempFolder elsewhere;
    const std::string copy = (elsewhere.path() / "copy.db").string();
    const std::string refused = "error returned from database: (code: 23) not authorized";
    // VACUUM INTO attaches its target first; SQLite words that refusal its own way.
    const std::string vacuum_refused = "error returned from database: (code: 23) authorization denied";
    // Both the literal and the bound target are refused, so binding the path as a value does not
    // get round the check.
    EXPECT_EQ(sql.failure("execute", SqlHarness::statement("VACUUM INTO '" + copy + "'")), vacuum_refused);
    EXPECT_EQ(sql.failure("execute", SqlHarness::statement("VACUUM INTO $1", {copy})), vacuum_refused);
    EXPECT_EQ(sql.failure("execute", SqlHarness::statement("ATTACH '" + copy + "' AS other")), refused);
    EXPECT_EQ(sql.failure("select", SqlHarness::statement("ATTACH $1 AS other", {copy})), refused);
    // A `file:` URI with create mode and an in-memory database are refused like a plain path.
    EXPECT_EQ(sql.failure("execute", SqlHarness::statement("ATTACH 'file:" + copy + "?mode=rwc' AS other")), refused);
    EXPECT_EQ(sql.failure("execute", SqlHarness::statement("ATTACH ':memory:' AS other")), refused);
    EXPECT_FALSE(std::filesystem::exists(copy));

    // The database's own maintenance goes on: a plain VACUUM rebuilds the file in place, and the
    // checkpoint folds the write-ahead log into the file and empties it.
    sql.execute("INSERT INTO expenses (amount, category, date) VALUES (1, 'Ink', '2025-03-01')");
    // VACUUM without a target rebuilds the loaded file in place and leaves frames in the
    // write-ahead log, which the next assertion needs.
    sql.execute("VACUUM");
    ASSERT_GT(std::filesystem::file_size(sql.database_file().string() + "-wal"), 0u);
    // Zeros after TRUNCATE: every frame was copied and the log was reset to zero bytes.
    EXPECT_EQ(sql.select("PRAGMA wal_checkpoint(TRUNCATE)"),
              Json::parse(R"([{"busy":0,"log":0,"checkpointed":0}])"));
    EXPECT_EQ(std::filesystem::file_size(sql.database_file().string() + "-wal"), 0u);
    // A read-only raw open sees the row, so it now lives in the main file.
    RawDatabase raw(sql.database_file(), SQLITE_OPEN_READONLY);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM expenses"), "1");
}

TEST(SqlService, ExistingFileKeepsItsJournalMode)
{
    SqlHarness sql;
    {
        RawDatabase raw(sql.database_file());
        // The file is made in DELETE mode before the first load. The load must not switch an
        // existing file to WAL.
        ASSERT_EQ(raw.exec("PRAGMA journal_mode = DELETE; CREATE TABLE kept (x)"), SQLITE_OK);
    }
    sql.load();
    RawDatabase raw(sql.database_file());
    EXPECT_EQ(raw.scalar("PRAGMA journal_mode"), "delete");
}

TEST(SqlService, EveryConnectionEnforcesForeignKeys)
{
    SqlHarness sql;
    sql.load();
    // Several commands at once spread over several connections of the pool.
    std::vector<std::future<Answer>> answers;
    // Twelve selects sent at once, so that several pooled connections answer and each reports its
    // own setting.
    for (int i = 0; i < 12; ++i)
        answers.push_back(sql.send("select", SqlHarness::statement("PRAGMA foreign_keys")));
    for (std::future<Answer>& answer : answers)
        EXPECT_EQ(testing::answer_json(answer.get()), Json::parse(R"([{"foreign_keys":1}])"));
}

TEST(SqlService, OtherCommandsAreNotItsOwn)
{
    SqlHarness sql;
    HostCall call;
    // An unknown command is declined with false, and the responder is never called.
    EXPECT_FALSE(sql.service().handle_command("batch", std::move(call), Responder([](Answer) {})));
    EXPECT_EQ(sql.service().name(), "sql");
}

// A dialog layer for an application handle that never shows a dialog.
class NoDialogs final : public DialogLayer {
public:
    // Answers each request at once, a file dialog with no selection and a message with "Cancel",
    // so nothing waits on a user.
    void show_file_dialog(FileDialogRequest, std::function<void(std::optional<std::vector<std::string>>)> done) override
    {
        done(std::nullopt);
    }
    void show_message(MessageDialogRequest, std::function<void(std::string)> done) override { done("Cancel"); }
};

TEST(SqlService, SetupTakesTheApplicationsDataFolderAndExitClosesEveryPool)
{
    testing::TempFolder roaming;
    // The permissions come from the real configuration file, as in a run of the program.
    AppContext context{ProductConfig{}, PackageIdentity{}, IconImage{},
                       CommandPermissionTable::from_json(testing::source_file("config/permissions.json")).value(),
                       PageAssetTable{}};
    // The data folder is the roaming folder plus "QVX", where the load below is expected to create
    // the database file.
    AppFolders folders = AppFolders::from_known_folders(roaming.path(), roaming.path() / "local", roaming.path(), "QVX");
    TaskRuntime runtime(16);
    NoDialogs dialogs;
    AppHandle app{context.config, context.permissions, folders, runtime, dialogs};

    // The service as the run routine registers it: made by its factory, with the handle.
    std::vector<ServiceFactory> factories = host_service_factories();
    // The SQL service is the first factory, created here from the handle rather than through the
    // harness.
    ASSERT_EQ(factories.front().name, "sql");
    Result<HostServicePtr> created = factories.front().create(app);
    ASSERT_TRUE(created.ok()) << created.error();
    HostService& service = *created.value();
    ASSERT_EQ(service.name(), "sql");

    auto call = [&](const std::string& command, Json arguments) {
        return testing::send_to_service(service, command, testing::sql_call(command, std::move(arguments)));
    };
    // `call` answers a future; `.get()` waits for the service's answer.
    ASSERT_TRUE(call("load", {{"db", kDb}}).get().ok);
    EXPECT_TRUE(std::filesystem::exists(roaming.path() / "QVX" / "quelna_production.db"));

    // The exit hook waits for a statement under way to give its connection back, then closes
    // it: once the hook returns, the last connection is gone and has folded the write-ahead
    // log back into the file.
    // The pause is long enough for the command to reach its connection on a loaded machine;
    // a statement that has already ended by then leaves the same outcome to check.
    std::future<Answer> running = call("select", SqlHarness::statement(testing::slow_select(2'000'000)));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The log exists while a connection is open, so its absence after the exit hook shows the last
    // connection closed.
    ASSERT_TRUE(std::filesystem::exists(roaming.path() / "QVX" / "quelna_production.db-wal"));
    service.on_event({AppEventKind::Exit, {}});
    EXPECT_FALSE(std::filesystem::exists(roaming.path() / "QVX" / "quelna_production.db-wal"));
    // The statement already under way is still answered successfully, despite the exit.
    EXPECT_TRUE(running.get().ok);

    Answer after = call("select", SqlHarness::statement("SELECT 1")).get();
    // After exit the text stays registered as a closed pool, as an explicit close leaves it.
    EXPECT_EQ(testing::answer_json(after), Json("attempted to acquire a connection on a closed pool"));
}

}
}

namespace qvx {
namespace {

TEST(SqlService, ConnectionTextsCarryPercentEncodedPathsAndOpenParameters)
{
    SqlHarness sql;
    // The text is percent-decoded for the file name, so "%20" becomes a space, while the
    // registered text keeps its encoded form.
    EXPECT_EQ(sql.load("sqlite:my%20file.db"), Json("sqlite:my%20file.db"));
    EXPECT_TRUE(std::filesystem::exists(sql.database_file("my file.db")));

    sql.execute("CREATE TABLE t (x)", Json::array(), "sqlite:my%20file.db");
    // The same file with `mode=ro` is a separate, read-only pool; writes through it fail with
    // SQLite code 8.
    EXPECT_EQ(sql.load("sqlite:my%20file.db?mode=ro"), Json("sqlite:my%20file.db?mode=ro"));
    EXPECT_EQ(sql.failure("execute", SqlHarness::statement("INSERT INTO t VALUES (1)", Json::array(),
                                                           "sqlite:my%20file.db?mode=ro")),
              "error returned from database: (code: 8) attempt to write a readonly database");

    // An unknown query parameter is refused at load with a configuration error.
    EXPECT_EQ(sql.failure("load", {{"db", "sqlite:x.db?colour=blue"}}),
              "error with configuration: unknown query parameter `colour` while parsing connection URL");
}

}
}
