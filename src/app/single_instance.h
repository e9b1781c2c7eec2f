#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/dialog_layer.h"

namespace qvx {

// One program per data folder: the first start holds the lock file in the data folder for the
// life of its process; a later start on the same folder opens no window on its database.

// The lock file's name in the data folder.
inline constexpr char kInstanceLockName[] = "instance.lock";

// What a start that finds its data folder in use does, given by the platform layer.
struct SecondStart {
    // Asks the program that answers under `instance_id` in this desktop session to bring its
    // window to the front; true when it was reached.
    std::function<bool(const std::string& instance_id)> bring_running_to_front;
    // Shows a message box on its own and returns once it is closed, or at once where none can
    // be shown.
    std::function<void(const MessageDialogRequest&)> show_message;
};

// The name under which the program on `data_folder` answers later starts: the same for every
// start on that folder, another for any other folder, so that programs on different data
// folders never answer for each other.
std::string instance_id_for(const std::filesystem::path& data_folder);

// What a later start that cannot reach the running program tells the user, and standard error.
std::string already_running_message(const std::string& product_name, const std::filesystem::path& data_folder);

}
