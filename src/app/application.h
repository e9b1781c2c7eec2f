#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "bridge/dispatcher.h"
#include "config/app_folders.h"
#include "platform/platform.h"
#include "shell/service_list.h"
#include "shell/task_runtime.h"

namespace qvx {

// What an application is made of.
struct ApplicationParts {
    KnownFolders known_folders;      // the desktop's folders that the application's own hang off
    PlatformFactory make_platform;   // called once the folders are known, with the local data folder
    AppContext context;
    std::vector<ServiceFactory> services;  // in registration order; the built-in groups follow
    std::string page_script_suffix;        // run in the page after the bridge, for tools that measure it
    std::string instance_id;               // answered under for later starts; empty for none
};

// The application shell: the service list, the built-in command groups, the bridge's
// endpoints and the event loop, over a platform layer.
class Application {
public:
    // Makes the platform layer (the event loop, the web engine over the local data folder),
    // registers the services' factories and then the built-in groups, creates every service
    // that the replacement rule leaves in list order (its setup) and serves the host's schemes.
    // Fails with the first error.
    static Result<std::unique_ptr<Application>> create(ApplicationParts parts);

    ~Application();
    // The schemes' handlers hold the application's address.
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    const ServiceList& services() const { return m_services; }

    // Runs the event loop until the last window is gone, then hands the exit event to every
    // service. Returns the exit status; a window that cannot be created is reported through
    // `window_failed` (the process then stops).
    int run(const std::function<void(const std::string&)>& window_failed);

private:
    Application(std::unique_ptr<Platform> platform, ApplicationParts& parts, AppFolders folders);
    void serve_schemes();
    void deliver(AppEvent event);

    // What the services' factories are given: references into the context, the folders, the
    // runtime and the platform's dialogs below, which outlive every service.
    AppHandle handle();

    // Declared in the order they depend on each other: the services go before the runtime,
    // the folders, the context and the platform they hold references to.
    std::unique_ptr<Platform> m_platform;
    AppContext m_context;
    AppFolders m_folders;
    std::unique_ptr<TaskRuntime> m_runtime;
    std::string m_invoke_key;
    ServiceList m_services;
    std::unique_ptr<CommandDispatcher> m_dispatcher;
    std::string m_page_policy;
    std::string m_page_script_suffix;
    std::string m_instance_id;
};

// The shell's own command groups, in the order they are registered after the services. The
// page calls none of their commands.
const std::vector<std::string>& builtin_command_groups();

}
