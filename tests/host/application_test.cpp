#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/application.h"
#include "bridge/endpoints.h"
#include "bridge/throttled_notice.h"
#include "fake_platform.h"
#include "platform/scheme_reply.h"
#include "test_support.h"

namespace qvx {
namespace {

AppContext repository_context()
{
    return build_app_context({}, {testing::source_file("config/product.json"),
                                  testing::source_file("config/permissions.json"), {}})
        .value();
}

// Answers "read_file" from a task that first waits a while and then reads
// the application's folders through the handle, as a file task does.
class SlowService final : public HostService {
public:
    explicit SlowService(std::shared_ptr<std::string> seen) : m_seen(std::move(seen)) {}
    std::string_view name() const override { return "fs"; }
    Result<void> setup(AppHandle& app) override
    {
        m_app = &app;
        return {};
    }
    bool handle_command(std::string_view command, HostCall, Responder responder) override
    {
        if (command != "read_file")
            return false;
        AppHandle* app = m_app;
        std::shared_ptr<std::string> seen = m_seen;
        app->runtime.post([app, seen, responder] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            *seen = app->folders.app_data.string();
            responder.resolve(nullptr);
        });
        return true;
    }

private:
    AppHandle* m_app = nullptr;
    std::shared_ptr<std::string> m_seen;
};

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
    const std::string marker = "const invokeKey = \"";
    std::size_t start = bridge_script.find(marker) + marker.size();
    return bridge_script.substr(start, bridge_script.find('"', start) - start);
}

class ApplicationRun : public ::testing::Test {
protected:
    testing::TempFolder m_root;
    std::shared_ptr<testing::FakePlatform::Requests> m_requests = std::make_shared<testing::FakePlatform::Requests>();
    testing::FakePlatform* m_platform = nullptr;
    std::shared_ptr<std::string> m_seen = std::make_shared<std::string>();
    std::unique_ptr<Application> m_application;

    void SetUp() override
    {
        auto platform = std::make_unique<testing::FakePlatform>(m_root.path(), m_requests);
        m_platform = platform.get();
        std::vector<HostServicePtr> services;
        services.push_back(std::make_unique<SlowService>(m_seen));
        Result<std::unique_ptr<Application>> created =
            Application::create({std::move(platform), repository_context(), std::move(services), {}});
        ASSERT_TRUE(created.ok()) << created.error();
        m_application = std::move(created).value();
    }
};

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

TEST_F(ApplicationRun, ReadsNoBodyOfACallItRefusesByItsHeaders)
{
    ::testing::internal::CaptureStderr();
    int reads = 0;
    auto unread_body = [&reads] {
        ++reads;
        return Bytes{'{', '}'};
    };
    SchemeRequest wrong_key = host_call("plugin%3Afs%7Cread_file", "not-the-key");
    wrong_key.read_body = unread_body;
    m_platform->send(std::string(kCommandScheme), std::move(wrong_key));
    SchemeRequest wrong_type = host_call("plugin%3Afs%7Cread_file", "not-the-key");
    wrong_type.headers["content-type"] = "text/plain";
    wrong_type.read_body = unread_body;
    m_platform->send(std::string(kCommandScheme), std::move(wrong_type));
    ::testing::internal::GetCapturedStderr();
    m_application.reset();
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(m_requests->abandoned, 1);
    EXPECT_EQ(m_requests->answered, 1);
    EXPECT_EQ(m_requests->live, 0);
}

TEST_F(ApplicationRun, AnswersAnUnreadableBodyFromTheWorkerAndHoldsNothingAfterwards)
{
    m_application->run([](const std::string&) {});
    SchemeRequest request = host_call("plugin%3Afs%7Cread_file", invoke_key_in(m_platform->windows.at(0).bridge_script));
    request.body.clear();
    request.read_body = [] { return Bytes{'{', 'n', 'o'}; };
    SchemeResponse answer;
    m_platform->send(std::string(kCommandScheme), std::move(request),
                     [&](SchemeResponse response) { answer = std::move(response); });
    // The worker that reads the body has finished once the application is gone.
    m_application.reset();
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(std::string(answer.body.begin(), answer.body.end()), R"("the call's body is not valid JSON")");
    EXPECT_EQ(*m_seen, "") << "no service saw the call";
    EXPECT_EQ(m_requests->answered, 1);
    EXPECT_EQ(m_requests->live, 0);
}

TEST_F(ApplicationRun, FinishesQueuedTasksBeforeTheirHandleIsDestroyed)
{
    m_application->run([](const std::string&) {});
    std::string key = invoke_key_in(m_platform->windows.at(0).bridge_script);
    m_platform->send(std::string(kCommandScheme), host_call("plugin%3Afs%7Cread_file", key));
    EXPECT_EQ(m_requests->live, 1) << "the task is still waiting";
    std::filesystem::path expected = m_root / "data" / "QVX";
    m_application.reset();
    EXPECT_EQ(*m_seen, expected.string());
    EXPECT_EQ(m_requests->answered, 1);
    EXPECT_EQ(m_requests->live, 0);
}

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
        reply = nullptr;
        EXPECT_EQ(abandoned, 0) << "a copy still holds the request";
    }
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(abandoned, 1);
}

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
