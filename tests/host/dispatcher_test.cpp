#include <gtest/gtest.h>

#include <new>

#include "app/application.h"
#include "bridge/dispatcher.h"
#include "bridge/bridge_script.h"
#include "bridge/endpoints.h"
#include "shell/service_list.h"
#include "test_support.h"

namespace qvx {
namespace {

// A service that records what reaches it and answers the commands it knows.
class RecordingService final : public HostService {
public:
    RecordingService(std::string name, std::vector<std::string>& log, std::string known = "ping")
        : m_name(std::move(name)), m_log(log), m_known(std::move(known))
    {
    }
    std::string_view name() const override { return m_name; }
    bool handle_command(std::string_view command, HostCall call, Responder responder) override
    {
        m_log.push_back(m_name + " " + std::string(command));
        if (command != m_known)
            return false;
        responder.resolve(Json{{"scope", call.call_scope.allow.size()}, {"denied", call.call_scope.deny.size()}});
        return true;
    }
    void on_event(const AppEvent& event) override
    {
        if (event.kind == AppEventKind::Exit)
            m_log.push_back("exit " + m_name);
    }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
    std::string m_known;
};

CommandPermissionTable load_table()
{
    return CommandPermissionTable::from_json(testing::source_file("config/permissions.json")).value();
}

struct Outcome {
    bool answered = false;
    Answer answer;
};

class Dispatch : public ::testing::Test {
protected:
    CommandPermissionTable m_table = load_table();
    ServiceList m_services;
    std::vector<std::string> m_log;
    CommandDispatcher m_dispatcher{m_table, m_services, "right-key", "qvx://localhost"};

    void SetUp() override
    {
        m_services.register_service(std::make_unique<RecordingService>("sql", m_log, "select"));
        m_services.register_service(std::make_unique<RecordingService>("fs", m_log, "read_file"));
    }

    Outcome call(const std::string& key, const std::string& invoke_key = "right-key",
                 const std::string& origin = "qvx://localhost")
    {
        Outcome outcome;
        HostCall host_call;
        host_call.command_key = key;
        host_call.origin = origin;
        m_dispatcher.dispatch_host_call(std::move(host_call), invoke_key, Responder([&](Answer answer) {
            outcome.answered = true;
            outcome.answer = std::move(answer);
        }));
        return outcome;
    }

    static std::string failure_text(const Outcome& outcome)
    {
        EXPECT_TRUE(outcome.answered);
        EXPECT_FALSE(outcome.answer.ok);
        return std::get<Json>(outcome.answer.value).get<std::string>();
    }
};

TEST_F(Dispatch, HandsPermittedCallsToTheirServiceWithTheirGrantsPathScope)
{
    Outcome select = call("plugin:sql|select");
    ASSERT_TRUE(select.answered);
    EXPECT_TRUE(select.answer.ok);
    EXPECT_EQ(std::get<Json>(select.answer.value), (Json{{"scope", 0}, {"denied", 0}}));

    Outcome read = call("plugin:fs|read_file");
    EXPECT_EQ(std::get<Json>(read.answer.value), (Json{{"scope", 3}, {"denied", 0}}));
}

TEST_F(Dispatch, RefusesWithTheTextsOfEachCheckInOrder)
{
    struct Case {
        const char* key;
        const char* origin;
        const char* text;
    };
    const Case cases[] = {
        // Outside the grants: refused before the group is looked up, even for no such group.
        {"plugin:nothing|at_all", "qvx://localhost", "Command plugin:nothing|at_all not allowed by ACL"},
        {"plugin:dialog|confirm", "qvx://localhost", "Command plugin:dialog|confirm not allowed by ACL"},
        {"plugin:fs|remove", "qvx://localhost", "Command plugin:fs|remove not allowed by ACL"},
        {"plugin:sql|select", "https://example.org", "Command plugin:sql|select not allowed by ACL"},
        // Granted, but no service has the group.
        {"plugin:http|fetch", "qvx://localhost", "plugin http not found"},
        // Granted, the service does not answer the command.
        {"plugin:sql|execute", "qvx://localhost", "Command execute not found"},
        // No prefix: the application's own handler answers nothing.
        {"greet", "qvx://localhost", "Command greet not found"},
        {"greet", "https://example.org", "Command greet not allowed by ACL"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failure_text(call(c.key, "right-key", c.origin)), c.text) << c.key;
    EXPECT_EQ(m_log, (std::vector<std::string>{"sql execute"}));
}

TEST_F(Dispatch, DropsACallWithAWrongKeyUnansweredAndQuietly)
{
    ::testing::internal::CaptureStderr();
    Outcome outcome = call("plugin:sql|select", "wrong-key");
    std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(outcome.answered);
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
    EXPECT_EQ(printed.find("wrong-key"), std::string::npos);
    EXPECT_EQ(printed.find("right-key"), std::string::npos);
}

// Throws while it takes its command, as a handler that runs out of memory would.
class ThrowingService final : public HostService {
public:
    std::string_view name() const override { return "dialog"; }
    bool handle_command(std::string_view, HostCall, Responder) override { throw std::bad_alloc(); }
};

TEST_F(Dispatch, AnExceptionThatLeavesAServicesHandlerBecomesTheCallsFailure)
{
    m_services.register_service(std::make_unique<ThrowingService>());
    EXPECT_EQ(failure_text(call("plugin:dialog|message")), "the host has not enough memory for this call");
    // The dispatcher goes on taking calls.
    EXPECT_TRUE(call("plugin:sql|select").answer.ok);
}

TEST_F(Dispatch, AdmitsOnTheHeadersAloneAndHandsTheAdmittedCallOnWithItsArguments)
{
    std::vector<std::string> answers;
    auto responder = [&answers] { return Responder([&answers](Answer answer) { answers.push_back(std::get<Json>(answer.value).dump()); }); };
    auto headers_of = [](const std::string& key) {
        HostCall call;
        call.command_key = key;
        call.origin = "qvx://localhost";
        return call;
    };
    // Refused or dropped: nothing comes back to read a body for.
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(m_dispatcher.admit_host_call(headers_of("plugin:sql|select"), "wrong-key", responder()));
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(m_dispatcher.admit_host_call(headers_of("plugin:fs|remove"), "right-key", responder()));
    EXPECT_EQ(answers, (std::vector<std::string>{R"("Command plugin:fs|remove not allowed by ACL")"}));
    // Admitted: the path scope of its grants is set, and the service sees it only once it is
    // handed on.
    std::optional<AdmittedCall> admitted = m_dispatcher.admit_host_call(headers_of("plugin:fs|read_file"), "right-key", responder());
    ASSERT_TRUE(admitted);
    EXPECT_EQ(admitted->call().call_scope.allow.size(), 3u);
    EXPECT_TRUE(m_log.empty());
    admitted->call().arguments = Json{{"path", "x"}};
    m_dispatcher.dispatch_admitted(std::move(*admitted));
    EXPECT_EQ(m_log, (std::vector<std::string>{"fs read_file"}));
    EXPECT_EQ(answers.back(), R"({"scope":3,"denied":0})");
}

// A factory of a RecordingService named `name` that writes down each call of it as
// "setup <tag>", or fails with `failure` when one is given.
ServiceFactory recording_factory(const std::string& name, std::vector<std::string>& log, const std::string& tag,
                                 std::optional<std::string> failure = std::nullopt)
{
    return {name, [name, &log, tag, failure](const AppHandle&) -> Result<HostServicePtr> {
                log.push_back("setup " + tag);
                if (failure)
                    return Error{*failure};
                return HostServicePtr(std::make_unique<RecordingService>(name, log));
            }};
}

// An application handle over the repository's settings, for calling factories.
class ServiceFactories : public ::testing::Test {
protected:
    struct NoDialogs final : DialogLayer {
        void show_file_dialog(FileDialogRequest, std::function<void(std::optional<std::vector<std::string>>)>) override {}
        void show_message(MessageDialogRequest, std::function<void(std::string)>) override {}
    };

    AppContext m_context = build_app_context({}, {testing::source_file("config/product.json"),
                                                  testing::source_file("config/permissions.json"), {}})
                               .value();
    AppFolders m_folders;
    TaskRuntime m_runtime{1};
    NoDialogs m_dialogs;
    AppHandle m_handle{m_context.config, m_context.permissions, m_folders, m_runtime, m_dialogs};
    std::vector<std::string> m_log;
    ServiceList m_services;
};

TEST_F(ServiceFactories, ReplacesByNameAndAppendsAtTheEnd)
{
    std::vector<ServiceFactory> factories;
    factories.push_back(recording_factory("sql", m_log, "first sql"));
    factories.push_back(recording_factory("fs", m_log, "fs"));
    factories.push_back(recording_factory("dialog", m_log, "dialog"));
    factories.push_back(recording_factory("sql", m_log, "sql"));
    ASSERT_TRUE(m_services.create_services(std::move(factories), m_handle).ok());
    EXPECT_EQ(m_services.names(), (std::vector<std::string>{"fs", "dialog", "sql"}));

    // The dropped factory was never called, so no service of it saw the exit event either.
    m_services.deliver({AppEventKind::Exit, {}});
    EXPECT_EQ(m_log, (std::vector<std::string>{"setup fs", "setup dialog", "setup sql", "exit fs",
                                               "exit dialog", "exit sql"}));
}

TEST_F(ServiceFactories, StopAtTheFirstFailureAndCallNoneAfterIt)
{
    std::vector<ServiceFactory> factories;
    factories.push_back(recording_factory("sql", m_log, "sql"));
    factories.push_back(recording_factory("fs", m_log, "fs", "the folder is gone"));
    factories.push_back(recording_factory("dialog", m_log, "dialog", "not this one"));
    Result<void> created = m_services.create_services(std::move(factories), m_handle);
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error(), "the folder is gone");
    EXPECT_EQ(m_log, (std::vector<std::string>{"setup sql", "setup fs"}));
}

TEST_F(ServiceFactories, RefuseAServiceNamedOtherwiseThanItsFactory)
{
    // Calls would go to the group the service answers by, which the replacement rule never saw.
    std::vector<ServiceFactory> factories;
    factories.push_back({"fs", [this](const AppHandle&) {
                             return Result<HostServicePtr>(std::make_unique<RecordingService>("sql", m_log));
                         }});
    Result<void> created = m_services.create_services(std::move(factories), m_handle);
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error(), "the service registered as \"fs\" calls itself \"sql\"");
    EXPECT_TRUE(m_services.names().empty());
}

TEST(ServiceList, ReplacesAServiceByNameWithoutCallingItsHooks)
{
    std::vector<std::string> log;
    ServiceList services;
    services.register_service(std::make_unique<RecordingService>("sql", log));
    services.register_service(std::make_unique<RecordingService>("fs", log));
    services.register_service(std::make_unique<RecordingService>("dialog", log));
    services.register_service(std::make_unique<RecordingService>("sql", log));
    EXPECT_EQ(services.names(), (std::vector<std::string>{"fs", "dialog", "sql"}));
    services.deliver({AppEventKind::Exit, {}});
    EXPECT_EQ(log, (std::vector<std::string>{"exit fs", "exit dialog", "exit sql"}));
}

TEST(CommandEndpoint, ReadsACallAndWritesItsAnswer)
{
    CommandPermissionTable table = load_table();
    ServiceList services;
    std::vector<std::string> log;
    services.register_service(std::make_unique<RecordingService>("sql", log, "select"));
    CommandDispatcher dispatcher(table, services, "k", "qvx://localhost");

    auto request = [](std::string content_type, std::string body) {
        SchemeRequest r;
        r.method = "POST";
        r.uri = "qvx-ipc://localhost/plugin%3Asql%7Cselect";
        r.headers = {{"qvx-invoke-key", "k"}, {"origin", "qvx://localhost"}};
        if (!content_type.empty())
            r.headers["content-type"] = content_type;
        r.body.assign(body.begin(), body.end());
        return r;
    };
    auto answer = [&](SchemeRequest r) {
        SchemeResponse out;
        serve_command_request(std::move(r), [&](SchemeResponse response) { out = std::move(response); },
                              dispatcher);
        return std::make_pair(out.status, std::string(out.body.begin(), out.body.end()));
    };

    EXPECT_EQ(answer(request("application/json", "{}")), std::make_pair(200, std::string(R"({"scope":0,"denied":0})")));
    EXPECT_EQ(answer(request("application/json", "{nope")).first, 500);
    EXPECT_EQ(answer(request("text/plain", "x")).second, "\"the call's body is neither JSON nor raw bytes\"");
    SchemeRequest no_key = request("application/json", "{}");
    no_key.headers.erase("qvx-invoke-key");
    EXPECT_EQ(answer(no_key).second, "\"the call carries no invoke key\"");
}

// Answers every command with JSON text it wrote itself.
class TextService final : public HostService {
public:
    explicit TextService(std::string text) : m_text(std::move(text)) {}
    std::string_view name() const override { return "sql"; }
    bool handle_command(std::string_view, HostCall, Responder responder) override
    {
        responder.resolve_json_text(m_text);
        return true;
    }
    void on_event(const AppEvent&) override {}

private:
    std::string m_text;
};

TEST(CommandEndpoint, SendsReadyJsonTextUnchanged)
{
    CommandPermissionTable table = load_table();
    ServiceList services;
    // Members out of key order, and spacing the JSON library would not write: both survive.
    const std::string text = R"([{"zeta":1, "alpha":" "}])";
    services.register_service(std::make_unique<TextService>(text));
    CommandDispatcher dispatcher(table, services, "k", "qvx://localhost");

    SchemeRequest request;
    request.method = "POST";
    request.uri = "qvx-ipc://localhost/plugin%3Asql%7Cselect";
    request.headers = {{"qvx-invoke-key", "k"}, {"origin", "qvx://localhost"}, {"content-type", "application/json"}};
    request.body = {'{', '}'};
    SchemeResponse out;
    serve_command_request(std::move(request), [&](SchemeResponse response) { out = std::move(response); }, dispatcher);
    EXPECT_EQ(out.status, 200);
    EXPECT_EQ(out.content_type, "application/json");
    EXPECT_EQ(std::string(out.body.begin(), out.body.end()), text);
}

// Answers every command with the arguments it was given.
class EchoService final : public HostService {
public:
    std::string_view name() const override { return "sql"; }
    bool handle_command(std::string_view, HostCall call, Responder responder) override
    {
        responder.resolve(call.json_arguments());
        return true;
    }
    void on_event(const AppEvent&) override {}
};

class CommandBody : public ::testing::Test {
protected:
    CommandPermissionTable m_table = load_table();
    ServiceList m_services;
    CommandDispatcher m_dispatcher{m_table, m_services, "k", "qvx://localhost"};
    void SetUp() override { m_services.register_service(std::make_unique<EchoService>()); }

    // The request as the platform hands it over: the body still unread, with a reader.
    SchemeRequest request(std::string body, int* reads = nullptr)
    {
        SchemeRequest r;
        r.method = "POST";
        r.uri = "qvx-ipc://localhost/plugin%3Asql%7Cselect";
        r.headers = {{"qvx-invoke-key", "k"}, {"origin", "qvx://localhost"}, {"content-type", "application/json"}};
        r.read_body = [body = std::move(body), reads](std::size_t) {
            if (reads)
                ++*reads;
            return Bytes(body.begin(), body.end());
        };
        return r;
    }

    std::pair<int, std::string> answer(SchemeRequest r)
    {
        SchemeResponse out;
        serve_command_request(std::move(r), [&](SchemeResponse response) { out = std::move(response); },
                              m_dispatcher);
        return {out.status, std::string(out.body.begin(), out.body.end())};
    }
};

std::string nested_arrays(std::size_t levels)
{
    return std::string(levels, '[') + std::string(levels, ']');
}

TEST_F(CommandBody, IsReadOnceThroughThePlatformsReader)
{
    int reads = 0;
    EXPECT_EQ(answer(request(R"({"db":"x"})", &reads)), std::make_pair(200, std::string(R"({"db":"x"})")));
    EXPECT_EQ(reads, 1);
}

TEST_F(CommandBody, NestedPastTheBoundIsRefusedBeforeAnyServiceSeesIt)
{
    const std::string refusal = R"("the call's body nests arrays and objects more than 128 levels deep")";
    std::string within = R"({"values":)" + nested_arrays(127) + "}";
    EXPECT_EQ(answer(request(within)), std::make_pair(200, within));
    EXPECT_EQ(answer(request(R"({"values":)" + nested_arrays(128) + "}")), std::make_pair(500, refusal));

    std::string objects;
    for (int i = 0; i < 129; ++i)
        objects += R"({"a":)";
    objects += "1" + std::string(129, '}');
    EXPECT_EQ(answer(request(objects)), std::make_pair(500, refusal));
    // As deep as the call that once broke the worker's stack, and far deeper.
    EXPECT_EQ(answer(request(nested_arrays(48'000))), std::make_pair(500, refusal));
    EXPECT_EQ(answer(request(nested_arrays(1'000'000))), std::make_pair(500, refusal));
    EXPECT_EQ(answer(request("{nope")), std::make_pair(500, std::string(R"("the call's body is not valid JSON")")));
}

TEST_F(CommandBody, ObjectsReachTheServiceInThePagesMemberOrder)
{
    std::string body = R"({"values":[{"zeta":1,"alpha":2,"mid":{"y":1,"x":2}}],"db":"d","query":"q"})";
    EXPECT_EQ(answer(request(body)), std::make_pair(200, body));
}

TEST(BridgeScript, CarriesTheKeyAndTheEndpoint)
{
    std::string script = bridge_script("0123abcd");
    EXPECT_NE(script.find("\"0123abcd\""), std::string::npos);
    EXPECT_NE(script.find("qvx-ipc://localhost/"), std::string::npos);
}

}
}
