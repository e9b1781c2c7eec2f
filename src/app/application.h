#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/app_context.h"
#include "bridge/dispatcher.h"
#include "config/app_folders.h"
#include "platform/platform.h"
#include "shell/service_list.h"
#include "shell/task_runtime.h"

namespace qvx {

// The application shell: the service list, the built-in command groups, the bridge's
// endpoints and the event loop, over a platform layer.
class Application {
public:
    explicit Application(std::unique_ptr<Platform> platform);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    void register_service(HostServicePtr service);
    const ServiceList& services() const { return m_services; }

    // Script run in the page after the bridge is installed, for tools that measure the page.
    void append_page_script(std::string script) { m_page_script_suffix += std::move(script); }

    // Creates the event loop, registers the built-in groups and runs every service's setup
    // hook, in list order. Fails with the first error.
    Result<void> build(AppContext context);

    // Runs the event loop until the last window is gone, then hands the exit event to every
    // service. Returns the exit status; a window that cannot be created is reported through
    // `window_failed` (the process then stops).
    int run(const std::function<void(const std::string&)>& window_failed);

private:
    void deliver(AppEvent event);

    std::unique_ptr<Platform> m_platform;
    ServiceList m_services;
    std::optional<AppContext> m_context;
    std::optional<AppFolders> m_folders;
    std::unique_ptr<TaskRuntime> m_runtime;
    std::unique_ptr<CommandDispatcher> m_dispatcher;
    std::unique_ptr<AppHandle> m_handle;
    std::string m_invoke_key;
    std::string m_page_policy;
    std::string m_page_script_suffix;
};

// The shell's own command groups, in the order they are registered after the services. The
// page calls none of their commands.
const std::vector<std::string>& builtin_command_groups();

}
