#include "app/run_application.h"

#include <pthread.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/application.h"
#include "app/host_services.h"
#include "base/folder_lock.h"
#include "base/private_folder.h"
#include "platform/gtk/gtk_platform.h"
#include "sql/data_folder.h"

namespace qvx {
namespace {

constexpr std::size_t kContextStackSize = 8 * 1024 * 1024;

[[noreturn]] void stop(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::exit(kStartupStopStatus);
}

struct ContextJob {
    const HostInputs* inputs;
    std::optional<AppContext> context;
};

// Builds the context on a thread of its own with an 8 MiB stack. A context that cannot be
// built ends the process at once, from that thread, without any clean-up.
AppContext build_context_on_start_up_thread(const HostInputs& inputs)
{
    ContextJob job{&inputs, std::nullopt};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kContextStackSize);
    pthread_t thread;
    int failed = pthread_create(
        &thread, &attributes,
        [](void* data) -> void* {
            auto* job = static_cast<ContextJob*>(data);
            pthread_setname_np(pthread_self(), "app-context");
            Result<AppContext> built = build_app_context(job->inputs->assets(), job->inputs->sources);
            if (!built) {
                std::fprintf(stderr, "%s\nthe generated application context failed during its creation\n",
                             built.error().c_str());
                std::fflush(stderr);
                std::_Exit(kStartupStopStatus);
            }
            job->context.emplace(std::move(built).value());
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attributes);
    if (failed != 0)
        stop(std::string("unable to create thread with 8MiB stack: ") + std::strerror(failed));
    pthread_join(thread, nullptr);
    return std::move(*job.context);
}

// Ends a start on a data folder that another program holds, without touching the database.
[[noreturn]] void hand_over_to_running_program(const SecondStart& second_start, const ProductConfig& config,
                                               const std::filesystem::path& data_folder)
{
    if (second_start.bring_running_to_front && second_start.bring_running_to_front(instance_id_for(data_folder))) {
        std::fprintf(stderr, "%s is already open on the data folder %s: its window was brought to the front\n",
                     config.product_name.c_str(), data_folder.c_str());
        std::fflush(stderr);
        std::exit(0);
    }
    const std::string message = already_running_message(config.product_name, data_folder);
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    if (second_start.show_message)
        second_start.show_message({config.product_name, message, MessageDialogRequest::Level::Warning, {{"Ok", "OK"}}});
    std::exit(kStartupStopStatus);
}

// The data folder's lock, held from here until the process ends, however it ends: the kernel
// lets go of it then, so a later start finds it taken exactly while this program runs.
FolderLock hold_data_folder(const SecondStart& second_start, const ProductConfig& config,
                            const std::filesystem::path& data_folder)
{
    // The folder is checked as the SQL service checks it, before and after it is made: the lock
    // file must not be made through a link, nor in a folder someone else may change.
    if (Result<void> checked = check_data_folder(data_folder); !checked)
        stop(checked.error());
    std::error_code failed;
    create_private_folder(data_folder, failed);
    if (failed)
        stop("the data folder " + data_folder.string() + " cannot be created (" + failed.message() +
             "): make its parent folder writable to this user and start again");
    if (Result<void> checked = check_data_folder(data_folder); !checked)
        stop(checked.error());

    Result<std::optional<FolderLock>> lock = FolderLock::acquire(data_folder, kInstanceLockName);
    if (!lock)
        stop(lock.error());
    if (!lock.value())
        hand_over_to_running_program(second_start, config, data_folder);
    return std::move(*lock.value());
}

}

void run_host(HostInputs inputs)
{
    // What this process creates, and what the web engine's processes started from it (which
    // inherit the mask) create for it, holds the institute's records or traces of them: the
    // web view's storage and caches, downloaded documents, printed files. None of it is for
    // other users, whatever the desktop's umask would leave open. The files the host writes
    // for the user ask for their modes themselves as well; a file that exists keeps its own.
    ::umask(077);
    AppContext context = build_context_on_start_up_thread(inputs);
    const std::filesystem::path data_folder =
        AppFolders::from_known_folders(inputs.known_folders.roaming_data, inputs.known_folders.local_data,
                                       inputs.known_folders.home, context.config.identifier)
            .app_data;
    const ProductConfig config = context.config;
    Result<std::unique_ptr<Application>> created =
        Application::create({inputs.known_folders, std::move(inputs.make_platform), std::move(context),
                             host_service_factories(), {}, instance_id_for(data_folder)});
    if (!created)
        stop("error while running the application: " + created.error());
    // Taken once the start can no longer stop for a reason of its own, and before any window or
    // page exists, so before anything can reach the database; a start stopped earlier made
    // nothing in the data folder. Released only as the process ends.
    static std::optional<FolderLock> held;
    held.emplace(hold_data_folder(inputs.second_start, config, data_folder));
    remove_leftovers_of_earlier_runs(AppFolders::from_known_folders(
        inputs.known_folders.roaming_data, inputs.known_folders.local_data, inputs.known_folders.home, config.identifier));

    std::unique_ptr<Application> application = std::move(created).value();
    int status = application->run([](const std::string& error) { stop("Failed to setup app: " + error); });
    application.reset();
    std::exit(status);
}

void run_application()
{
    run_host({GtkPlatform::known_folders(), GtkPlatform::factory(), embedded_context_sources(), embedded_page_assets,
              {GtkPlatform::present_running_instance,
               [](const MessageDialogRequest& request) { GtkPlatform::show_message_and_wait(request); }}});
}

}
