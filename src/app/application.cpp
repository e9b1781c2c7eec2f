#include "app/application.h"

#include "bridge/bridge_script.h"
#include "bridge/endpoints.h"
#include "bridge/page_policy.h"

namespace qvx {
namespace {

// A built-in group: present in the service list, answering none of its commands here.
class BuiltinGroup final : public HostService {
public:
    explicit BuiltinGroup(std::string name) : m_name(std::move(name)) {}
    std::string_view name() const override { return m_name; }
    bool handle_command(std::string_view, HostCall, Responder) override { return false; }

private:
    std::string m_name;
};

ServiceFactory builtin_group_factory(const std::string& group)
{
    return {group, [group](const AppHandle&) { return Result<HostServicePtr>(std::make_unique<BuiltinGroup>(group)); }};
}

// The largest call body parsed on the main thread, where it arrives, rather than by a worker.
constexpr std::size_t kBodyParsedInPlace = 32 * 1024;

}

const std::vector<std::string>& builtin_command_groups()
{
    static const std::vector<std::string> groups{"path", "event", "window", "webview", "app",
                                                 "resources", "image", "menu", "channel"};
    return groups;
}

Result<std::unique_ptr<Application>> Application::create(ApplicationParts parts)
{
    const KnownFolders& known = parts.known_folders;
    AppFolders folders = AppFolders::from_known_folders(known.roaming_data, known.local_data, known.home,
                                                        parts.context.config.identifier);
    QVX_TRY_ASSIGN(std::unique_ptr<Platform> platform, parts.make_platform(folders.app_local_data));

    std::unique_ptr<Application> application(new Application(std::move(platform), parts, std::move(folders)));
    std::vector<ServiceFactory> factories = std::move(parts.services);
    for (const std::string& group : builtin_command_groups())
        factories.push_back(builtin_group_factory(group));
    QVX_TRY(application->m_services.create_services(std::move(factories), application->handle()));
    application->serve_schemes();
    return application;
}

Application::Application(std::unique_ptr<Platform> platform, ApplicationParts& parts, AppFolders folders)
    : m_platform(std::move(platform))
    , m_context(std::move(parts.context))
    , m_folders(std::move(folders))
    , m_runtime(std::make_unique<TaskRuntime>())
    , m_invoke_key(generate_invoke_key())
    , m_dispatcher(std::make_unique<CommandDispatcher>(m_context.permissions, m_services, m_invoke_key,
                                                       std::string(kPageOrigin)))
    , m_page_policy(page_content_security_policy(page_connect_sources(m_context.assets)))
    , m_page_script_suffix(std::move(parts.page_script_suffix))
    , m_instance_id(std::move(parts.instance_id))
{
}

Application::~Application()
{
    // Tasks still queued or running use the context, the folders, the services and the
    // platform's dialogs: they finish before any of that is destroyed.
    m_runtime.reset();
}

AppHandle Application::handle()
{
    return {m_context.config, m_context.permissions, m_folders, *m_runtime, m_platform->dialogs()};
}

void Application::serve_schemes()
{
    m_platform->register_scheme(std::string(kPageScheme), [this](SchemeRequest request, SchemeReply reply) {
        reply(serve_page_request(request.uri, m_context.assets, m_page_policy));
    });
    m_platform->register_scheme(std::string(kCommandScheme), [this](SchemeRequest request, SchemeReply reply) {
        // The headers are read and checked here, at once: a call with a wrong invoke key, or one
        // the permission set refuses, lets go of its request before any of its body is read or
        // allocated, whatever size it has or claims.
        std::optional<UnreadCall> unread = read_command_headers(std::move(request), std::move(reply));
        if (!unread)
            return;
        std::optional<AdmittedCall> admitted =
            m_dispatcher->admit_host_call(std::move(unread->call), unread->invoke_key, std::move(unread->responder));
        if (!admitted)
            return;
        // A small body that waits in memory (the extension's inline bodies, a fetch's body in
        // the web engine's request) is read and parsed here: that costs microseconds, less than
        // the two thread hops below, which were most of a small call's time in the host.
        if (take_short_body(unread->body, kBodyParsedInPlace)) {
            if (read_command_arguments(std::move(unread->body), *admitted))
                m_dispatcher->dispatch_admitted(std::move(*admitted));
            return;
        }
        // Reading and parsing a body of many megabytes takes seconds, which on the main thread
        // would freeze the window: a worker does it. The dispatch comes back to the main thread,
        // where the services take their commands.
        struct PendingCall {
            UnreadBody body;
            AdmittedCall admitted;
        };
        Responder responder = admitted->responder();
        auto pending = std::make_shared<PendingCall>(PendingCall{std::move(unread->body), std::move(*admitted)});
        m_runtime->post(std::move(responder), [this, pending] {
            if (!read_command_arguments(std::move(pending->body), pending->admitted))
                return;
            m_platform->run_on_main([this, pending] { m_dispatcher->dispatch_admitted(std::move(pending->admitted)); });
        });
    });
    m_platform->on_new_window_request([this](const std::string& uri) { m_platform->open_external(uri); });
}

int Application::run(const std::function<void(const std::string&)>& window_failed)
{
    auto ready = [this, &window_failed] {
        for (const WindowConfig& window : m_context.config.windows) {
            if (!window.create)
                continue;
            WebViewSetup setup{window, m_context.icon,
                               std::string(kPageOrigin) + "/" + window.url,
                               bridge_script(m_invoke_key) + m_page_script_suffix,
                               std::string(kPageOrigin), std::string(kCommandEndpoint), m_invoke_key};
            Result<void> created = m_platform->create_window(setup);
            if (!created) {
                window_failed(created.error());
                return;
            }
        }
    };
    auto window_event = [this](const std::string& label, bool destroyed) {
        deliver({destroyed ? AppEventKind::WindowDestroyed : AppEventKind::WindowCreated, label});
    };
    if (!m_instance_id.empty())
        m_platform->answer_later_starts(m_instance_id);
    int status = m_platform->run(ready, window_event);
    deliver({AppEventKind::Exit, {}});
    return status;
}

void Application::deliver(AppEvent event)
{
    m_services.deliver(event);
}

}
