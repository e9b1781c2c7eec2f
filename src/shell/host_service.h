#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/host_call.h"

namespace qvx {

class CommandPermissionTable;
class DialogLayer;
class TaskRuntime;
struct AppFolders;
struct ProductConfig;

// What a service sees of the running application.
struct AppHandle {
    const ProductConfig& config;
    const CommandPermissionTable& permissions;
    const AppFolders& folders;
    TaskRuntime& runtime;
    DialogLayer& dialogs;
};

enum class AppEventKind {
    WindowCreated,
    WindowDestroyed,
    // The loop has stopped taking messages; hooks may block until their clean-up is done.
    Exit,
};

struct AppEvent {
    AppEventKind kind;
    std::string window_label;
};

// A service registered with the application by name. Its name is also the group of its
// commands, which the page addresses as "plugin:" + name + "|" + command.
class HostService {
public:
    virtual ~HostService() = default;

    virtual std::string_view name() const = 0;

    // Called on the main thread for each permitted call of this service's group: answer through the responder later, from any thread, and hand
    // long work to the runtime. Returns false when the command is not one of this service's.
    virtual bool handle_command(std::string_view command, HostCall call, Responder responder) = 0;

    // Called on the main thread for every application event.
    virtual void on_event(const AppEvent&) {}
};

using HostServicePtr = std::unique_ptr<HostService>;

// How a service comes to be: registered under its name before the application exists, and
// called once while the application is built, in list order. That call is the service's setup:
// the service takes what it reads from the handle into its constructor, so that no service
// ever exists without it. A factory that fails stops the build with its error.
struct ServiceFactory {
    std::string name;
    std::function<Result<HostServicePtr>(const AppHandle&)> create;
};

}
