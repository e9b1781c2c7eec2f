#include "app/run_application.h"

#include <pthread.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/application.h"
#include "app/host_services.h"
#include "platform/gtk/gtk_platform.h"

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
    Result<std::unique_ptr<Application>> created =
        Application::create({inputs.known_folders, std::move(inputs.make_platform), std::move(context),
                             host_service_factories(), {}});
    if (!created)
        stop("error while running the application: " + created.error());

    std::unique_ptr<Application> application = std::move(created).value();
    int status = application->run([](const std::string& error) { stop("Failed to setup app: " + error); });
    application.reset();
    std::exit(status);
}

void run_application()
{
    run_host({GtkPlatform::known_folders(), GtkPlatform::factory(), embedded_context_sources(), embedded_page_assets});
}

}
