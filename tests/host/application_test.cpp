/*
 * Builds an Application over a fake platform with the repository's product and permission
 * settings, then sends host calls through the command scheme and checks whether each request is
 * answered, abandoned or left live, whether its body is read, and on which thread. A slow fs
 * service counts the calls it takes and records the data folder from a posted task, so a test can
 * tell whether a call reached a service and whether queued work finished before teardown. The
 * invoke key is taken from the bridge script that run() hands the window, so tests that need the
 * right key call run() first. The remaining tests cover the order and replacement of service
 * factories, a failing setup, a reply that finishes once, and the throttled notice's counts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <new>
#include <thread>

#include "app/application.h"
#include "app/host_services.h"
#include "bridge/endpoints.h"
#include "bridge/throttled_notice.h"
#include "fake_platform.h"
#include "platform/scheme_reply.h"
#include "test_support.h"

namespace qvx {
namespace {

// Uses the repository's own settings files, so the permission checks below are those a build ships
// with; the tests rely on these files being valid.
AppContext repository_context()
{
    return build_app_context({}, {testing::source_file("config/product.json"),
                                  testing::source_file("config/permissions.json"), {}})
        .value();
}

// Answers "read_file" from a task that first waits a while and then reads the application's
// folders, as a file task does.
class SlowService final : public HostService {
public:
    // Holds references to the application's folders and runtime, so it must not outlive the
    // application. The seen text and the counter are shared with the fixture, so they can still be
    // read after the application is gone.
    SlowService(const AppHandle& app, std::shared_ptr<std::string> seen, std::shared_ptr<std::atomic<int>> handled)
        : m_folders(app.folders), m_runtime(app.runtime), m_seen(std::move(seen)), m_handled(std::move(handled))
    {
    }
    std::string_view name() const override { return "fs"; }
    // Takes only read_file; returning false leaves every other command unhandled. The counter
    // rises at once on the calling thread, before the posted task runs, which is why a test can
    // check it right after a send.
    bool handle_command(std::string_view command, HostCall, Responder responder) override
    {
        if (command != "read_file")
            return false;
        ++*m_handled;
        const AppFolders& folders = m_folders;
        std::shared_ptr<std::string> seen = m_seen;
        // The 150 ms wait keeps the task queued long enough for a test to destroy the application
        // while it is still pending. The folders are reached through a reference when the task
        // runs, so teardown must wait for the task.
        m_runtime.post([&folders, seen, responder] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            *seen = folders.app_data.string();
            // Resolving with null is what a caller later reads back as the body "null".
            responder.resolve(nullptr);
        });
        return true;
    }

private:
    const AppFolders& m_folders;
    TaskRuntime& m_runtime;
    std::shared_ptr<std::string> m_seen;
    std::shared_ptr<std::atomic<int>> m_handled;
};

// A POST to the command endpoint that passes the header checks: the page origin, a JSON content
// type and an empty object as its body. The command is percent-encoded, so
// "plugin%3Afs%7Cread_file" names plugin:fs|read_file.
SchemeRequest host_call(const std::string& command, const std::string& invoke_key)
{
    SchemeRequest request;
    request.method = "POST";
    request.uri = std::string(kCommandEndpoint) + command;
    request.headers = {{"qvx-invoke-key", invoke_key}, {"origin", std::string(kPageOrigin)},
                       {"content-type", "application/json"}};
    request.body = {'{', '}'};
    return request;
}

// This run's invoke key, read from the bridge script the window was given.
std::string invoke_key_in(const std::string& bridge_script)
{
    // Assumes the script holds this assignment; the key runs up to the next double quote.
    const std::string marker = "const invokeKey = \"";
    std::size_t start = bridge_script.find(marker) + marker.size();
    return bridge_script.substr(start, bridge_script.find('"', start) - start);
}

// Each test gets a new application over a fake platform. Its request counters (live, answered,
// abandoned) are shared through m_requests, so they stay readable after m_application is reset.
class ApplicationRun : public ::testing::Test {
protected:
    testing::TempFolder m_root;
    std::shared_ptr<testing::FakePlatform::Requests> m_requests = std::make_shared<testing::FakePlatform::Requests>();
    // Not owning: the platform is handed over to the application, so this pointer is valid only
    // while m_application lives.
    testing::FakePlatform* m_platform = nullptr;
    std::shared_ptr<std::string> m_seen = std::make_shared<std::string>();
    std::shared_ptr<std::atomic<int>> m_handled = std::make_shared<std::atomic<int>>(0);  // calls the service took
    std::unique_ptr<Application> m_application;

    void SetUp() override
    {
        auto platform = std::make_unique<testing::FakePlatform>(m_requests);
        m_platform = platform.get();
        std::vector<ServiceFactory> services;
        // The only factory given is fs, backed by SlowService and sharing the fixture's seen text
        // and counter.
        services.push_back({"fs", [seen = m_seen, handled = m_handled](const AppHandle& app) {
                                return Result<HostServicePtr>(std::make_unique<SlowService>(app, seen, handled));
                            }});
        Result<std::unique_ptr<Application>> created =
            Application::create({testing::FakePlatform::known_folders(m_root.path()),
                                 testing::FakePlatform::handing_over(std::move(platform)), repository_context(),
                                 std::move(services), {}});
        ASSERT_TRUE(created.ok()) << created.error();
        m_application = std::move(created).value();
    }
};

// A wrong key gets no answer: every request is dropped and counted as abandoned, and none stays
// live.
TEST_F(ApplicationRun, ReleasesTheRequestOfACallWithAWrongKey)
{
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 100; ++i)
        m_platform->send(std::string(kCommandScheme), host_call("plugin%3Afs%7Cread_file", "not-the-key"));
    std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(m_requests->live, 0);
    EXPECT_EQ(m_requests->abandoned, 100);
    EXPECT_EQ(m_requests->answered, 0);
    // A hundred refusals within the same second make one line.
    EXPECT_EQ(printed, "host: refused 1 call(s) with a wrong invoke key\n");
}

// Unlike a wrong key, a missing key is answered with status 500 instead of being abandoned.
TEST_F(ApplicationRun, AnswersARefusedCallAndHoldsNothingAfterwards)
{
    // A call without a key cannot be read: it is answered at once, and nothing stays held.
    SchemeRequest request = host_call("plugin%3Afs%7Cread_file", "");
    request.headers.erase("qvx-invoke-key");
    SchemeResponse answer;
    m_platform->send(std::string(kCommandScheme), std::move(request),
                     [&](SchemeResponse response) { answer = std::move(response); });
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(m_requests->live, 0);
    EXPECT_EQ(m_requests->answered, 1);
}

// Both requests are refused on their headers alone, so neither body reader may be called. The
// second also carries the wrong key, yet it is answered rather than abandoned, so the content type
// is refused before the key is checked. Stderr is captured only to keep the refusal notice out of
// the output.
TEST_F(ApplicationRun, ReadsNoBodyOfACallItRefusesByItsHeaders)
{
    ::testing::internal::CaptureStderr();
    int reads = 0;
    auto unread_body = [&reads](std::size_t) {
        ++reads;
        return Bytes{'{', '}'};
    };
    auto unread_short_body = [&reads](std::size_t) {
        ++reads;
        return std::optional<Bytes>(Bytes{'{', '}'});
    };
    SchemeRequest wrong_key = host_call("plugin%3Afs%7Cread_file", "not-the-key");
    wrong_key.read_body = unread_body;
    wrong_key.read_short_body = unread_short_body;
    m_platform->send(std::string(kCommandScheme), std::move(wrong_key));
    SchemeRequest wrong_type = host_call("plugin%3Afs%7Cread_file", "not-the-key");
    wrong_type.headers["content-type"] = "text/plain";
    wrong_type.read_body = unread_body;
    wrong_type.read_short_body = unread_short_body;
    m_platform->send(std::string(kCommandScheme), std::move(wrong_type));
    ::testing::internal::GetCapturedStderr();
    // Destroying the application first lets any pending work finish before the counters are read.
    m_application.reset();
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(m_requests->abandoned, 1);
    EXPECT_EQ(m_requests->answered, 1);
    EXPECT_EQ(m_requests->live, 0);
}

// run() has to come first: it gives the window the bridge script that holds the key.
TEST_F(ApplicationRun, ReadsNoBodyOfACallThePermissionSetRefuses)
{
    m_application->run([](const std::string&) {});
    const std::string key = invoke_key_in(m_platform->windows.at(0).bridge_script);
    struct Case {
        const char* command;
        const char* origin;
        const char* refusal;
    };
    // The right key each time: the command, the origin or the missing prefix refuses the call.
    const Case cases[] = {
        {"plugin%3Adialog%7Cconfirm", "qvx://localhost", "Command plugin:dialog|confirm not allowed by ACL"},
        {"plugin%3Afs%7Cread_file", "https://evil.example", "Command plugin:fs|read_file not allowed by ACL"},
        {"greet", "qvx://localhost", "Command greet not found"},
    };
    for (const Case& c : cases) {
        // The body the platform holds: a reader that would take a gigabyte, and a short one.
        int reads = 0;
        SchemeRequest request = host_call(c.command, key);
        request.headers["origin"] = c.origin;
        request.body.clear();
        // If this reader were called, it would allocate a gigabyte and raise the count, so a read
        // done before the refusal could not go unnoticed.
        request.read_body = [&reads](std::size_t) {
            ++reads;
            return Result<Bytes>(Bytes(std::size_t(1) << 30, 'x'));
        };
        request.read_short_body = [&reads](std::size_t) {
            ++reads;
            return std::optional<Bytes>();
        };
        SchemeResponse answer;
        m_platform->send(std::string(kCommandScheme), std::move(request),
                         [&](SchemeResponse response) { answer = std::move(response); });
        EXPECT_EQ(reads, 0) << c.command;
        EXPECT_EQ(answer.status, 500) << c.command;
        EXPECT_EQ(std::string(answer.body.begin(), answer.body.end()), Json(c.refusal).dump()) << c.command;
    }
    // No call got as far as the service.
    EXPECT_EQ(*m_handled, 0);
    EXPECT_EQ(m_requests->live, 0);
    EXPECT_EQ(m_requests->answered, 3);
}

// A body the host cannot hold, whether too long for the bound or failing to allocate, is answered
// with 500, and the workers stay usable afterwards.
TEST_F(ApplicationRun, AnswersABodyItHasNoMemoryForOrThatIsTooLongAndGoesOn)
{
    m_application->run([](const std::string&) {});
    const std::string key = invoke_key_in(m_platform->windows.at(0).bridge_script);
    // The short reader gives nothing, which forces the whole-body reader on a worker; the answer
    // arrives from that worker, so it is awaited through a promise for up to 10 s.
    auto long_call = [&](std::function<Result<Bytes>(std::size_t)> read_body) {
        SchemeRequest request = host_call("plugin%3Afs%7Cread_file", key);
        request.body.clear();
        request.read_short_body = [](std::size_t) { return std::optional<Bytes>(); };
        request.read_body = std::move(read_body);
        auto answered = std::make_shared<std::promise<std::pair<int, std::string>>>();
        m_platform->send(std::string(kCommandScheme), std::move(request), [answered](SchemeResponse response) {
            answered->set_value({response.status, std::string(response.body.begin(), response.body.end())});
        });
        std::future<std::pair<int, std::string>> answer = answered->get_future();
        EXPECT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        return answer.get();
    };

    // The reader is asked for no more than the bound, and its refusal of more is the answer.
    std::size_t asked = 0;
    EXPECT_EQ(long_call([&asked](std::size_t limit) -> Result<Bytes> {
                  asked = limit;
                  return Error{too_long_body_text(limit)};
              }),
              std::make_pair(500, Json("the call's body could not be read: it holds more than the 2147483648 bytes "
                                       "a call may carry").dump()));
    // The limit handed to the reader is kLargestCallBody, the bound that the expected error text
    // names in bytes.
    EXPECT_EQ(asked, kLargestCallBody);
    // An allocation that fails while the body is read, on a worker of every worker's tasks.
    for (int round = 0; round < 2 * int(TaskRuntime::default_worker_count()); ++round) {
        EXPECT_EQ(long_call([](std::size_t) -> Result<Bytes> { throw std::bad_alloc(); }),
                  std::make_pair(500, Json("the host has not enough memory to read the call's body").dump()));
    }
    EXPECT_EQ(*m_handled, 0);
    // The runtime goes on: a call after them is read by a worker and reaches its service.
    EXPECT_EQ(long_call([](std::size_t) { return Result<Bytes>(Bytes{'{', '}'}); }), std::make_pair(200, std::string("null")));
    EXPECT_EQ(*m_handled, 1);
}

// Whether the short reader returns a body decides the path: a body is parsed on the sending
// thread, and no body sends the call to a worker that reads it whole.
TEST_F(ApplicationRun, TakesAShortBodyAtOnceAndLeavesALongOneToAWorker)
{
    m_application->run([](const std::string&) {});
    const std::string key = invoke_key_in(m_platform->windows.at(0).bridge_script);
    // What the platform's readers saw: how often the whole body was read, and on which thread.
    struct Reads {
        std::atomic<int> whole{0};
        std::thread::id reader;
    };
    auto call_with = [&](bool short_body, std::shared_ptr<Reads> reads) {
        SchemeRequest request = host_call("plugin%3Afs%7Cread_file", key);
        request.body.clear();
        request.read_short_body = [short_body](std::size_t limit) {
            // The limit must leave room for at least the two bytes of "{}".
            EXPECT_GE(limit, 2u);
            return short_body ? std::optional<Bytes>(Bytes{'{', '}'}) : std::nullopt;
        };
        request.read_body = [reads](std::size_t) {
            reads->reader = std::this_thread::get_id();
            ++reads->whole;
            return Result<Bytes>(Bytes{'{', '}'});
        };
        m_platform->send(std::string(kCommandScheme), std::move(request));
    };
    // A request the worker never answers fails the test here instead of hanging the run.
    auto all_answered = [&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (m_requests->live > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(m_requests->live, 0) << "a request was still unanswered after 30 s";
    };

    // Short: parsed where it arrived, before the platform's call returns, and never read again.
    auto short_reads = std::make_shared<Reads>();
    call_with(true, short_reads);
    // The call was handled before send returned, since the counter rises on the calling thread.
    EXPECT_EQ(*m_handled, 1);
    all_answered();
    EXPECT_EQ(short_reads->whole, 0);

    // Long: read whole once, by a worker, and then handled.
    auto long_reads = std::make_shared<Reads>();
    call_with(false, long_reads);
    all_answered();
    EXPECT_EQ(*m_handled, 2);
    EXPECT_EQ(long_reads->whole, 1);
    // The whole body was read on a thread other than the test's own, that is, by a worker.
    EXPECT_NE(long_reads->reader, std::this_thread::get_id());
}

// The body "{no" is not valid JSON, so the worker answers with 500 and the call never reaches a
// service.
TEST_F(ApplicationRun, AnswersAnUnreadableBodyFromTheWorkerAndHoldsNothingAfterwards)
{
    m_application->run([](const std::string&) {});
    SchemeRequest request = host_call("plugin%3Afs%7Cread_file", invoke_key_in(m_platform->windows.at(0).bridge_script));
    request.body.clear();
    request.read_body = [](std::size_t) { return Bytes{'{', 'n', 'o'}; };
    SchemeResponse answer;
    m_platform->send(std::string(kCommandScheme), std::move(request),
                     [&](SchemeResponse response) { answer = std::move(response); });
    // The worker that reads the body has finished once the application is gone.
    m_application.reset();
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(std::string(answer.body.begin(), answer.body.end()), R"("the call's body is not valid JSON")");
    // SlowService writes the seen text only when it runs, so an empty text shows it was never
    // called.
    EXPECT_EQ(*m_seen, "") << "no service saw the call";
    EXPECT_EQ(m_requests->answered, 1);
    EXPECT_EQ(m_requests->live, 0);
}

TEST_F(ApplicationRun, FinishesQueuedTasksBeforeTheirHandleIsDestroyed)
{
    m_application->run([](const std::string&) {});
    std::string key = invoke_key_in(m_platform->windows.at(0).bridge_script);
    m_platform->send(std::string(kCommandScheme), host_call("plugin%3Afs%7Cread_file", key));
    // Still live: SlowService's task is sleeping and has not answered yet.
    EXPECT_EQ(m_requests->live, 1) << "the task is still waiting";
    std::filesystem::path expected = m_root / "data" / "QVX";
    // Teardown has to run the queued task to its end while the folders it reads by reference still
    // exist.
    m_application.reset();
    EXPECT_EQ(*m_seen, expected.string());
    EXPECT_EQ(m_requests->answered, 1);
    EXPECT_EQ(m_requests->live, 0);
}

// A service that answers nothing, under any name.
class NamedService final : public HostService {
public:
    // Declines every command, so only its name matters in the build tests.
    explicit NamedService(std::string name) : m_name(std::move(name)) {}
    std::string_view name() const override { return m_name; }
    bool handle_command(std::string_view, HostCall, Responder) override { return false; }

private:
    std::string m_name;
};

// A factory that writes down each call of it as "setup <tag>" and fails when given a failure.
ServiceFactory logged_factory(const std::string& name, const std::string& tag, std::shared_ptr<std::vector<std::string>> log,
                              std::optional<std::string> failure = std::nullopt)
{
    // Logs before it fails, so a failing setup still appears in the log.
    return {name, [name, tag, log, failure](const AppHandle&) -> Result<HostServicePtr> {
                log->push_back("setup " + tag);
                if (failure)
                    return Error{*failure};
                return HostServicePtr(std::make_unique<NamedService>(name));
            }};
}

// Each create call builds a new fake platform with its own counters; these tests look only at
// setup and service names.
class ApplicationBuild : public ::testing::Test {
protected:
    testing::TempFolder m_root;
    std::shared_ptr<std::vector<std::string>> m_log = std::make_shared<std::vector<std::string>>();

    Result<std::unique_ptr<Application>> create(std::vector<ServiceFactory> services)
    {
        auto platform = std::make_unique<testing::FakePlatform>(std::make_shared<testing::FakePlatform::Requests>());
        return Application::create({testing::FakePlatform::known_folders(m_root.path()),
                                    testing::FakePlatform::handing_over(std::move(platform)), repository_context(),
                                    std::move(services), {}});
    }
};

TEST_F(ApplicationBuild, ListsTheHostsServicesBeforeTheBuiltInGroups)
{
    // host_service_factories gives sql, fs and dialog, and those come before every built-in group
    // in the list of names.
    Result<std::unique_ptr<Application>> created = create(host_service_factories());
    ASSERT_TRUE(created.ok()) << created.error();
    std::vector<std::string> expected{"sql", "fs", "dialog"};
    for (const std::string& group : builtin_command_groups())
        expected.push_back(group);
    EXPECT_EQ(created.value()->services().names(), expected);
}

// A later factory replaces an earlier one of the same name, so only the second sql is set up, and
// it keeps its own place after fs. A factory named like the built-in group path is dropped unset,
// and the group itself takes that name.
TEST_F(ApplicationBuild, ABuiltInGroupReplacesAServiceOfItsNameBeforeItIsSetUp)
{
    std::vector<ServiceFactory> services;
    services.push_back(logged_factory("path", "path", m_log));
    services.push_back(logged_factory("sql", "first sql", m_log));
    services.push_back(logged_factory("fs", "fs", m_log));
    services.push_back(logged_factory("sql", "sql", m_log));
    Result<std::unique_ptr<Application>> created = create(std::move(services));
    ASSERT_TRUE(created.ok()) << created.error();
    EXPECT_EQ(*m_log, (std::vector<std::string>{"setup fs", "setup sql"}));
    std::vector<std::string> names = created.value()->services().names();
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"fs", "sql", "path"}));
    // Two services of the host's own, plus each built-in group once, so path is not counted twice.
    EXPECT_EQ(names.size(), 2 + builtin_command_groups().size());
}

// Setup runs in order and stops at the first error, which comes back unchanged; dialog is never
// set up.
TEST_F(ApplicationBuild, StopsAtTheFirstSetupThatFailsWithItsError)
{
    std::vector<ServiceFactory> services;
    services.push_back(logged_factory("sql", "sql", m_log));
    services.push_back(logged_factory("fs", "fs", m_log, "no folder for the files"));
    services.push_back(logged_factory("dialog", "dialog", m_log));
    Result<std::unique_ptr<Application>> created = create(std::move(services));
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error(), "no folder for the files");
    EXPECT_EQ(*m_log, (std::vector<std::string>{"setup sql", "setup fs"}));
}

// Copies of a reply share one request: the first call finishes it and any later call is ignored.
// Dropping one copy leaves the request held; it is abandoned only once the last copy is gone
// without an answer.
TEST(SchemeReply, FinishesOnceWithTheAnswerOrWithAbandonWhenDropped)
{
    int finished = 0;
    int abandoned = 0;
    auto make = [&] {
        return make_scheme_reply([&](SchemeResponse) { ++finished; }, [&] { ++abandoned; });
    };
    {
        SchemeReply reply = make();
        SchemeReply copy = reply;
        reply({});
        copy({});
    }
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(abandoned, 0);
    {
        SchemeReply reply = make();
        SchemeReply copy = reply;
        // Drops one holder while the copy still holds the request.
        reply = nullptr;
        EXPECT_EQ(abandoned, 0) << "a copy still holds the request";
    }
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(abandoned, 1);
}

// The first note gives 1. Later notes within the interval give nothing but are counted: at 1000 ms
// the line counts 3 (10 ms, 999 ms and this one), so a note exactly one interval later is written.
// At 5000 ms it counts 2 (1500 ms and this one).
TEST(ThrottledNotice, WritesTheFirstThenAtMostOncePerIntervalWithTheCount)
{
    using namespace std::chrono_literals;
    ThrottledNotice notice(1s);
    const auto start = ThrottledNotice::Clock::time_point{} + 100s;
    struct Step {
        std::chrono::milliseconds at;
        std::optional<std::uint64_t> line;
    };
    const Step steps[] = {
        {0ms, 1},           {10ms, std::nullopt}, {999ms, std::nullopt},
        {1000ms, 3},        {1500ms, std::nullopt}, {5000ms, 2},
        {5001ms, std::nullopt},
    };
    for (const Step& step : steps)
        EXPECT_EQ(notice.note(start + step.at), step.line) << step.at.count() << " ms";
}

}
}
