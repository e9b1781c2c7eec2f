/*
 * Runs the file service's read_file and write_file commands end to end. The calls go through the
 * repository's own permission set, over application folders inside a temporary folder. Each call
 * carries the command key, an origin and the scope that the permission set grants the page; it is
 * sent to the service and awaited as an Answer whose value holds either raw bytes or Json. The
 * tests cover which paths the grants allow and how RuntimeAllowedPaths adds single picked files.
 * They also cover refusing bad arguments, non-regular files and traversal before a file is
 * touched, and the modes of created files. Links are judged differently by command: a read by
 * where the link leads, a write by the name itself.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

#include "app/app_context.h"
#include "config/app_folders.h"
#include "fs/file_service.h"
#include "service_call.h"
#include "shell/task_runtime.h"
#include "test_support.h"

namespace qvx {
namespace {

// Builds the context from the repository's product and permission files, so the grants tested are
// the ones defined there.
AppContext repository_context()
{
    ContextSources sources{};
    std::string product = testing::source_file("config/product.json");
    std::string permissions = testing::source_file("config/permissions.json");
    sources.product_json = product;
    sources.permissions_json = permissions;
    // value() assumes these files build a context without error.
    return build_app_context(PageAssetTable{}, sources).value();
}

// The file service of one run, with the repository's permission set, over folders of a
// TempFolder: data/QVX (13, 14), state/QVX (15, 16) and home.
class FileServiceTest : public ::testing::Test {
protected:
    testing::TempFolder m_root;
    testing::TempFolder m_elsewhere;  // outside every granted folder
    AppContext m_context = repository_context();
    AppFolders m_folders = AppFolders::from_known_folders(m_root / "data", m_root / "state", m_root / "home", "QVX");
    TaskRuntime m_runtime{2};
    // Shared with the service, so add() here grants a path to every later call without rebuilding
    // the service.
    std::shared_ptr<RuntimeAllowedPaths> m_allowed = std::make_shared<RuntimeAllowedPaths>();
    // Members are set up in declaration order, so the context, folders, runtime and allowed paths
    // all exist before the service that takes them.
    FileService m_service{m_allowed, m_folders, m_context.permissions.global_scope("fs"), m_runtime};

    // gtest builds a new fixture for each test, so each test gets fresh, empty folders.
    void SetUp() override
    {
        std::filesystem::create_directories(m_folders.app_data);
        std::filesystem::create_directories(m_folders.app_local_data);
        std::filesystem::create_directories(m_folders.home);
    }

    // Asks the permission set which grants a page caller has for the command, and puts the scope
    // of those grants on the call; a missing grant fails the test.
    HostCall call_of(const std::string& command)
    {
        HostCall call;
        // The key is the plugin name and the command joined by a bar, the form the permission set
        // looks up.
        call.command_key = "plugin:fs|" + command;
        call.origin = "qvx://localhost";
        auto grants = m_context.permissions.check_command_access(call.command_key, "main", "main", CallerOrigin::page());
        EXPECT_TRUE(grants.has_value());
        call.call_scope = m_context.permissions.call_scope(*grants);
        return call;
    }

    // Waits at most ten seconds for the answer.
    Answer run(const std::string& command, HostCall call)
    {
        return testing::call_service(m_service, command, std::move(call), std::chrono::seconds(10));
    }

    // Runs a call that might block on `fifo`: if it has not answered within a few seconds, the
    // FIFO is opened from the other end so that the worker is freed and the test can end.
    Answer run_unblocking(const std::string& command, HostCall call, const std::filesystem::path& fifo)
    {
        std::future<Answer> answer = testing::send_to_service(m_service, command, std::move(call));
        if (answer.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << command << " blocked on " << fifo;
            // Opening the other end ends the wait in open(); closing it ends any wait in a read
            // or write.
            int other_end = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
            // A short wait gives the service time to get past its blocked call before this end is
            // closed again.
            answer.wait_for(std::chrono::milliseconds(200));
            ::close(other_end);
            // If the call still does not answer, the test gets a failure answer instead of waiting
            // forever.
            if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
                return Answer::failure("still blocked");
        }
        return answer.get();
    }

    // Reads take the path and options as Json arguments. The options member is left out entirely
    // when it is null.
    Answer read(const std::string& path, Json options = nullptr)
    {
        HostCall call = call_of("read_file");
        call.arguments = Json{{"path", path}};
        if (!options.is_null())
            std::get<Json>(call.arguments)["options"] = options;
        return run("read_file", std::move(call));
    }

    // Writes carry the body as the call's arguments and the path and options as headers. The path
    // header is decoded by percent_decode_utf8 and the options header is parsed as JSON text.
    Answer write(std::optional<std::string> path_header, Payload body,
                 std::optional<std::string> options_header = std::nullopt)
    {
        HostCall call = call_of("write_file");
        call.arguments = std::move(body);
        if (path_header)
            call.headers["path"] = *path_header;
        if (options_header)
            call.headers["options"] = *options_header;
        return run("write_file", std::move(call));
    }

    // A failure carries its message as a Json text; anything else gives a marker text that fails
    // the comparison.
    static std::string failure_text(const Answer& answer)
    {
        EXPECT_FALSE(answer.ok);
        const Json* text = std::get_if<Json>(&answer.value);
        return text && text->is_string() ? text->get<std::string>() : std::string("(not a failure text)");
    }

    // A successful read answers raw bytes, not Json. The Json message is built only when the first
    // check fails.
    static Bytes answered_bytes(const Answer& answer)
    {
        EXPECT_TRUE(answer.ok) << std::get<Json>(answer.value).dump();
        const Bytes* bytes = std::get_if<Bytes>(&answer.value);
        EXPECT_NE(bytes, nullptr) << "the answer is not raw bytes";
        return bytes ? *bytes : Bytes{};
    }

    static Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }
};

// The same name resolves under app_data with 14 and under app_local_data with 15, where no such
// file exists, so the failure shows the resolved path.
TEST_F(FileServiceTest, ReadsTheDatabaseFolderWithBaseFolder14AndNotWith15)
{
    // The explicit length of 20 keeps the NUL after the 15 characters and the four bytes that
    // follow it.
    testing::write_text(m_folders.app_data / "quelna_production.db", std::string("SQLite format 3\0rest", 20));
    EXPECT_EQ(answered_bytes(read("quelna_production.db", {{"baseDir", 14}})),
              bytes_of(std::string("SQLite format 3\0rest", 20)));

    std::string local = (m_folders.app_local_data / "quelna_production.db").string();
    EXPECT_EQ(failure_text(read("quelna_production.db", {{"baseDir", 15}})),
              "failed to open file at path: " + local + " with error: No such file or directory (os error 2)");
}

TEST_F(FileServiceTest, ReadsAZeroByteFileAsEmptyBytes)
{
    // An empty file answers empty bytes, not a failure.
    testing::write_text(m_folders.home / "empty.txt", "");
    EXPECT_EQ(answered_bytes(read((m_folders.home / "empty.txt").string())), Bytes{});
}

TEST_F(FileServiceTest, ReadsAFileUrl)
{
    testing::write_text(m_folders.home / "a b" / "Rāj.csv", "id,name");
    // The URL spells the folder and the name percent-encoded; the service decodes them back to the
    // file written above.
    std::string url = "file://" + (m_folders.home / "a%20b" / "R%C4%81j.csv").string();
    EXPECT_EQ(answered_bytes(read(url)), bytes_of("id,name"));
}

TEST_F(FileServiceTest, RefusesPathsOutsideTheGrantedFoldersUntilPickedInADialog)
{
    std::filesystem::path outside = m_elsewhere / "picked.db";
    testing::write_text(outside, "picked");
    // Both commands give the same forbidden text, and the file keeps its content.
    EXPECT_EQ(failure_text(read(outside.string())), "forbidden path: " + outside.string());
    EXPECT_EQ(failure_text(write(outside.string(), bytes_of("x"))), "forbidden path: " + outside.string());
    EXPECT_EQ(testing::read_text(outside), "picked");

    // Adding the one picked path lets both commands reach it.
    m_allowed->add(outside);
    EXPECT_EQ(answered_bytes(read(outside.string())), bytes_of("picked"));
    EXPECT_TRUE(write(outside.string(), bytes_of("new")).ok);
    EXPECT_EQ(testing::read_text(outside), "new");
    // Only the one file, not its neighbours.
    testing::write_text(m_elsewhere / "other.db", "other");
    EXPECT_EQ(failure_text(read((m_elsewhere / "other.db").string())),
              "forbidden path: " + (m_elsewhere / "other.db").string());
}

TEST_F(FileServiceTest, RefusesRelativePathsWithoutABaseFolderAndTraversal)
{
    // Without a base folder a relative name is not resolved, so it falls inside no grant. On this
    // system a drive-letter path is just a relative name.
    EXPECT_EQ(failure_text(read("quelna_production.db")), "forbidden path: quelna_production.db");
    EXPECT_EQ(failure_text(read("C:\\Users\\x.db")), "forbidden path: C:\\Users\\x.db");
    // Traversal is refused even where the path would end inside the same application folder.
    EXPECT_EQ(failure_text(read("../QVX/quelna_production.db", {{"baseDir", 14}})),
              "cannot traverse directory, rewrite the path without the use of `../`");
    EXPECT_EQ(failure_text(read("https://example.com/x")), "URL is not a valid path");
    // 21 is not among the base folders the page may use.
    EXPECT_EQ(failure_text(read("x.db", {{"baseDir", 21}})), "base folder 21 is not available to the page");
}

TEST_F(FileServiceTest, RefusesReadArgumentsOfTheWrongShape)
{
    HostCall call = call_of("read_file");
    // A number where the path text belongs.
    call.arguments = Json{{"path", 5}};
    EXPECT_EQ(failure_text(run("read_file", std::move(call))),
              "invalid args `path` for command `read_file`: the path must be a text");
    // Options given as a text instead of an object.
    EXPECT_TRUE(failure_text(read("x.db", Json("14"))).starts_with("invalid args `options`"));
}

TEST_F(FileServiceTest, RefusesToReadOrWriteWhatIsNotARegularFile)
{
    // Opening a FIFO to read blocks until a writer appears, so a plain open would hang the worker;
    // run_unblocking frees it if that happens.
    std::filesystem::path fifo = m_folders.home / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    HostCall reading = call_of("read_file");
    reading.arguments = Json{{"path", fifo.string()}};
    EXPECT_EQ(failure_text(run_unblocking("read_file", std::move(reading), fifo)),
              "failed to open file at path: " + fifo.string() + " with error: not a regular file but a FIFO");

    // A FIFO that another program reads: the write is still refused, and nothing reaches it.
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    // With a reader already open, an open for writing would succeed at once, so only the
    // regular-file check can stop the write.
    ASSERT_GE(reader, 0);
    HostCall writing = call_of("write_file");
    writing.arguments = bytes_of("x");
    writing.headers["path"] = fifo.string();
    EXPECT_EQ(failure_text(run_unblocking("write_file", std::move(writing), fifo)),
              "failed to open file at path: " + fifo.string() + " with error: not a regular file but a FIFO");
    char byte;
    // Read gives 0 here, meaning no writer is left and no data came: not one byte reached the
    // FIFO.
    EXPECT_EQ(::read(reader, &byte, 1), 0);
    ::close(reader);

    // A device picked in a dialog is still no file to read whole.
    m_allowed->add("/dev/null");
    // Both commands fail the regular-file check, and the message names the kind of file found.
    EXPECT_EQ(failure_text(read("/dev/null")),
              "failed to open file at path: /dev/null with error: not a regular file but a character device");
    EXPECT_EQ(failure_text(write("/dev/null", bytes_of("x"))),
              "failed to open file at path: /dev/null with error: not a regular file but a character device");
}

// A created file is the user's alone unless the write asks for more, and never executable:
// a page script must not leave a program under the home folder for a shell profile or an
// autostart entry to run.
TEST_F(FileServiceTest, CreatesFilesPrivateAndNeverExecutableWithinTheUmask)
{
    // A mode of -1 sends empty options instead of a mode.
    struct Case {
        const char* name;
        mode_t umask;
        int mode;
        mode_t created;
    };
    // Worked cases: 0755 under umask 022 loses its execute bits and becomes 0644. 04777 under
    // umask 0 loses set-id and execute and becomes 0666. 0666 under 077 becomes 0600. With no
    // mode, every umask gives 0600.
    const Case cases[] = {
        {"no-mode", 022, -1, 0600},
        {"no-mode-open-umask", 0, -1, 0600},
        {"no-mode-narrow-umask", 077, -1, 0600},
        {"executable", 022, 0755, 0644},
        {"owner-executable", 0, 0700, 0600},
        {"set-user-id", 0, 04777, 0666},
        {"set-group-id", 022, 02770, 0640},
        {"sticky", 0, 01777, 0666},
        {"all-bits", 022, 07777, 0644},
        {"private", 022, 0600, 0600},
        {"shared-asked-for", 022, 0644, 0644},
        {"umask-wins", 077, 0666, 0600},
    };
    for (const Case& c : cases) {
        std::filesystem::path target = m_folders.home / c.name;
        // The umask is process-wide, so it is restored straight after the call.
        mode_t previous = ::umask(c.umask);
        std::string options = c.mode < 0 ? "{}" : "{\"mode\":" + std::to_string(c.mode) + "}";
        Answer answer = write(target.string(), bytes_of("x"), options);
        ::umask(previous);
        ASSERT_TRUE(answer.ok) << c.name << ": " << failure_text(answer);
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0) << c.name;
        EXPECT_EQ(info.st_mode & 07777, c.created) << c.name;
    }
    // Appending to a file that is not there yet creates it the same way.
    std::filesystem::path appended = m_folders.home / "appended.log";
    mode_t previous = ::umask(0);
    // 511 is 0777. Under umask 0 an appended new file is created 0666, while append with no mode
    // still makes 0600.
    Answer answer = write(appended.string(), bytes_of("x"), R"({"append":true,"mode":511})");
    Answer plain = write((m_folders.home / "appended-plain.log").string(), bytes_of("x"), R"({"append":true})");
    ::umask(previous);
    ASSERT_TRUE(answer.ok) << failure_text(answer);
    ASSERT_TRUE(plain.ok) << failure_text(plain);
    struct stat info {};
    ASSERT_EQ(::stat(appended.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0666));
    ASSERT_EQ(::stat((m_folders.home / "appended-plain.log").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0600));
}

TEST_F(FileServiceTest, RefusesToCreateAFileThroughALinkedFolder)
{
    // Creating a file through a linked folder is refused as forbidden, so nothing appears where
    // the link leads.
    std::filesystem::create_symlink(m_elsewhere.path(), m_folders.home / "link");
    std::filesystem::path through = m_folders.home / "link" / "new.txt";
    EXPECT_EQ(failure_text(write(through.string(), bytes_of("x"))), "forbidden path: " + through.string());
    EXPECT_FALSE(std::filesystem::exists(m_elsewhere / "new.txt"));
}

TEST_F(FileServiceTest, WritesTheNameItselfAndNeverFollowsALinkThere)
{
    // A link in the home folder to a name that is itself a link out of it: the write replaces
    // the first link with the file, and nothing is made where either leads.
    std::filesystem::create_symlink(m_elsewhere / "created.txt", m_folders.home / "second");
    std::filesystem::create_symlink(m_folders.home / "second", m_folders.home / "first");
    // The write replaces only the first link; the second link stays, and nothing is made where it
    // leads.
    Answer answer = write((m_folders.home / "first").string(), bytes_of("x"));
    ASSERT_TRUE(answer.ok) << failure_text(answer);
    EXPECT_FALSE(std::filesystem::is_symlink(m_folders.home / "first"));
    EXPECT_EQ(testing::read_text(m_folders.home / "first"), "x");
    EXPECT_TRUE(std::filesystem::is_symlink(m_folders.home / "second"));
    EXPECT_FALSE(std::filesystem::exists(m_elsewhere / "created.txt"));
}

TEST_F(FileServiceTest, AWriteIsJudgedByTheNameAndAReadByWhereALinkLeads)
{
    // A link outside every grant that leads into the home folder: reading it reads a granted
    // file, but writing it would replace a name outside the grants.
    testing::write_text(m_folders.home / "notes.txt", "notes");
    std::filesystem::path outside = m_elsewhere / "to-notes.txt";
    std::filesystem::create_symlink(m_folders.home / "notes.txt", outside);
    // The read succeeds because the link leads into the home folder.
    Answer read_answer = read(outside.string());
    ASSERT_TRUE(read_answer.ok) << failure_text(read_answer);
    // The write is judged by the name, and that name lies outside every grant.
    EXPECT_EQ(failure_text(write(outside.string(), bytes_of("x"))), "forbidden path: " + outside.string());
    EXPECT_TRUE(std::filesystem::is_symlink(outside));
    EXPECT_EQ(testing::read_text(m_folders.home / "notes.txt"), "notes");

    // And the other way: a link in the home folder that leads out of it is not read, while
    // writing it gives the granted name a file of its own.
    testing::write_text(m_elsewhere / "secret.txt", "secret");
    std::filesystem::path inside = m_folders.home / "to-secret.txt";
    std::filesystem::create_symlink(m_elsewhere / "secret.txt", inside);
    // This link lies in the home folder but leads out of it, so the read is refused by where it
    // leads.
    EXPECT_EQ(failure_text(read(inside.string())), "forbidden path: " + inside.string());
    // The write is allowed by its name and replaces the link with a file; the file it led to stays
    // as it was.
    ASSERT_TRUE(write(inside.string(), bytes_of("mine")).ok);
    EXPECT_EQ(testing::read_text(m_elsewhere / "secret.txt"), "secret");
    EXPECT_EQ(testing::read_text(inside), "mine");
}

// Another user plants a link at the name picked in the save dialog, in a shared folder, after
// the dialog has answered: the backup does not go where the link leads.
TEST_F(FileServiceTest, APickedNameThatAnotherUserLinkedIsRefused)
{
    // Giving a link another owner through lchown needs root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's link needs root to be made (lchown)";
    std::filesystem::path shared = m_elsewhere / "shared";
    std::filesystem::create_directories(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    // The name is granted before any link appears, as a save dialog grants it.
    std::filesystem::path picked = shared / "TarvoComputer_Backup_2026-03-14.db";
    m_allowed->add(picked);
    testing::write_text(m_folders.home / "notes.txt", "the user's own notes");

    // Whether the link leads to an existing file of the user's or to a name that does not exist,
    // the refusal is the same.
    for (const std::filesystem::path& leads_to : {m_folders.home / "notes.txt", m_elsewhere / "his.db"}) {
        std::filesystem::create_symlink(leads_to, picked);
        // Owned by a user id other than the running root's, so the link counts as another user's.
        ASSERT_EQ(::lchown(picked.c_str(), 4242, 4242), 0);
        EXPECT_EQ(failure_text(write(picked.string(), bytes_of("the database"))),
                  "failed to open file at path: " + picked.string() +
                      " with error: it is a link that another user made, which is neither followed nor replaced; "
                      "remove it or pick another name")
            << leads_to;
        EXPECT_TRUE(std::filesystem::is_symlink(picked));
        // Removed so that the next round, and the final write, find the name free.
        std::filesystem::remove(picked);
    }
    EXPECT_EQ(testing::read_text(m_folders.home / "notes.txt"), "the user's own notes");
    EXPECT_FALSE(std::filesystem::exists(m_elsewhere / "his.db"));

    // With the name free again the picked name is written, the user's alone.
    Answer answer = write(picked.string(), bytes_of("the database"));
    ASSERT_TRUE(answer.ok) << failure_text(answer);
    struct stat info {};
    // lstat shows that the name itself now holds a regular file, owned by the user and set to
    // 0600.
    ASSERT_EQ(::lstat(picked.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_uid, ::geteuid());
    EXPECT_EQ(info.st_mode & 07777, mode_t(0600));
}

TEST_F(FileServiceTest, ReadOfAFolderFailsWhileReading)
{
    std::filesystem::create_directories(m_folders.app_data / "folder");
    std::string path = (m_folders.app_data / "folder").string();
    // Opening a folder gets past the open; the failure comes while reading, with EISDIR, in the
    // read failure's own wording.
    EXPECT_EQ(failure_text(read("folder", {{"baseDir", 14}})),
              "failed to read file as text at path: " + path + " with error: Is a directory (os error 21)");
}

TEST_F(FileServiceTest, WriteWithoutOptionsCreatesOrReplacesTheWholeFile)
{
    std::filesystem::path target = m_folders.app_data / "list.csv";
    testing::write_text(target, "a much longer earlier content");
    // No options header and the text undefined both give the default options, which cut the longer
    // earlier content down to the new bytes.
    for (std::optional<std::string> options : {std::optional<std::string>(), std::optional<std::string>("undefined")}) {
        Answer answer = write(target.string(), bytes_of("short"), options);
        ASSERT_TRUE(answer.ok) << failure_text(answer);
        // A successful write answers Json null.
        EXPECT_EQ(std::get<Json>(answer.value), nullptr);
        EXPECT_EQ(testing::read_text(target), "short");
    }
    // The options header can carry a base folder: with 14, list.csv resolves under app_data.
    ASSERT_TRUE(write("list.csv", bytes_of("x"), R"({"baseDir":14})").ok);
    EXPECT_EQ(testing::read_text(m_folders.app_data / "list.csv"), "x");

    std::filesystem::path created = m_folders.home / "new.csv";
    ASSERT_TRUE(write(created.string(), bytes_of("fresh")).ok);
    EXPECT_EQ(testing::read_text(created), "fresh");
}

TEST_F(FileServiceTest, WriteOverALinkOfTheUsersOwnReplacesTheLinkNotTheFileItNames)
{
    // The real file is set to 0640, so any change made through the link would show in its mode.
    std::filesystem::path real = m_folders.app_data / "quelna_production.db";
    testing::write_text(real, "the old database");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    std::filesystem::path link = m_folders.home / "current.db";
    std::filesystem::create_symlink(real, link);

    Answer answer = write(link.string(), bytes_of("restored"));
    ASSERT_TRUE(answer.ok) << failure_text(answer);
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(testing::read_text(link), "restored");
    EXPECT_EQ(testing::read_text(real), "the old database");
    struct stat info {};
    ASSERT_EQ(::stat(link.c_str(), &info), 0);
    // The file now at the link's name is 0600, not the 0640 of the file the link named.
    EXPECT_EQ(info.st_mode & 07777, mode_t(0600));
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0640));
}

TEST_F(FileServiceTest, WriteHonoursAppendCreateAndCreateNew)
{
    std::filesystem::path target = m_folders.home / "log.txt";
    testing::write_text(target, "one,");
    ASSERT_TRUE(write(target.string(), bytes_of("two"), R"({"append":true})").ok);
    EXPECT_EQ(testing::read_text(target), "one,two");

    // With createNew the existing log is refused, with os error 17.
    EXPECT_EQ(failure_text(write(target.string(), bytes_of("x"), R"({"createNew":true})")),
              "failed to open file at path: " + target.string() + " with error: File exists (os error 17)");
    std::filesystem::path missing = m_folders.home / "missing.txt";
    EXPECT_EQ(failure_text(write(missing.string(), bytes_of("x"), R"({"create":false})")),
              "failed to open file at path: " + missing.string() +
                  " with error: No such file or directory (os error 2)");
    // With create false no file is made; the log still holds what was appended above.
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(testing::read_text(target), "one,two");
}

TEST_F(FileServiceTest, WriteDecodesThePercentEncodedPathHeader)
{
    std::filesystem::create_directories(m_folders.home / "Rāj Kumar");
    // Only the part after the home folder is encoded. Its %2F separators decode to slashes, which
    // a file URL would refuse.
    std::string header = (m_folders.home).string() + "%2FR%C4%81j%20Kumar%2Flist%201.csv";
    ASSERT_TRUE(write(header, bytes_of("ok")).ok);
    EXPECT_EQ(testing::read_text(m_folders.home / "Rāj Kumar" / "list 1.csv"), "ok");
}

TEST_F(FileServiceTest, WriteRefusesBadCallsBeforeTouchingAnyFile)
{
    std::filesystem::path target = m_folders.home / "kept.txt";
    testing::write_text(target, "kept");
    // Each of these fails before any open: no path header, a path that decodes to invalid UTF-8, a
    // step to a parent folder, and an object body.
    EXPECT_EQ(failure_text(write(std::nullopt, bytes_of("x"))), "missing file path");
    EXPECT_EQ(failure_text(write("%FF.txt", bytes_of("x"))), "path is not a valid UTF-8");
    EXPECT_EQ(failure_text(write((m_folders.home / "sub" / ".." / "kept.txt").string(), bytes_of("x"))),
              "cannot traverse directory, rewrite the path without the use of `../`");
    EXPECT_EQ(failure_text(write(target.string(), Json::object())), "unexpected invoke body");
    EXPECT_EQ(testing::read_text(target), "kept");
}

TEST_F(FileServiceTest, WriteAcceptsAListOfBytes)
{
    std::filesystem::path target = m_folders.home / "numbers.bin";
    // 7.0 counts as the whole number 7, and 104 and 105 are the bytes of hi.
    ASSERT_TRUE(write(target.string(), Json::parse("[104, 105, 0, 255, 7.0]")).ok);
    // The explicit length keeps the NUL byte.
    EXPECT_EQ(testing::read_text(target), std::string("hi\0\xff\x07", 5));
}

TEST_F(FileServiceTest, WriteRefusesAListHoldingAnythingButBytes)
{
    std::filesystem::path target = m_folders.home / "kept.bin";
    testing::write_text(target, "kept");
    // Each bad element sits between two good ones, and even 1e300 is refused; the message quotes
    // the element as Json dumps it.
    for (const char* element : {"256", "-1", "1.5", "\"7\"", "null", "[1]", "1e300"}) {
        Json body = Json::parse(std::string("[104, ") + element + ", 105]");
        EXPECT_EQ(failure_text(write(target.string(), body)),
                  "the body's list of bytes holds " + body[1].dump() + ", which is not a whole number from 0 to 255")
            << element;
    }
    // Refused before the file was opened: nothing of it was emptied.
    EXPECT_EQ(testing::read_text(target), "kept");
}

TEST_F(FileServiceTest, AnswersOnlyItsOwnCommands)
{
    // handle_command returns false for read_dir, a command the service does not answer.
    EXPECT_FALSE(m_service.handle_command("read_dir", call_of("read_dir"), Responder([](Answer) {})));
}

}
}
