#pragma once

#include <functional>
#include <memory>

#include "app/app_context.h"
#include "app/single_instance.h"
#include "platform/platform.h"

namespace qvx {

// What differs between the product and the test executable: the platform layer and the
// build-time sources of the context.
struct HostInputs {
    KnownFolders known_folders;
    PlatformFactory make_platform;
    ContextSources sources;
    std::function<PageAssetTable()> assets;
    SecondStart second_start;
};

// The run routine: builds the context on its own thread, takes the data folder's lock, then
// builds the application with the host's services (the SQL service holding the migration
// list), and runs the event loop. Never returns: the process ends with the loop's exit status,
// or with 101 after a start-up stop. A start that finds the data folder in use by another
// program ends with 0 once that program has brought its window to the front, and with 101,
// after a message box and a line on standard error, when it cannot be reached.
[[noreturn]] void run_host(HostInputs inputs);

// The product's run routine: the GTK platform layer and the sources compiled into the program.
[[noreturn]] void run_application();

// Start-up stops: the message goes to standard error and the process ends with this status.
inline constexpr int kStartupStopStatus = 101;

}
