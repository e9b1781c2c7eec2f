#include "app/single_instance.h"

#include <cstdint>
#include <cstdio>

namespace qvx {

std::string instance_id_for(const std::filesystem::path& data_folder)
{
    // FNV-1a over the folder's absolute path: a stable, valid name element for any path,
    // which the path itself is not (the session bus allows only letters, digits and "_").
    std::error_code ignored;
    const std::string path = std::filesystem::absolute(data_folder, ignored).lexically_normal().string();
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : path) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("app.qvx.TarvoComputerApp.folder_") + digits;
}

std::string already_running_message(const std::string& product_name, const std::filesystem::path& data_folder)
{
    return product_name + " is already open on the data folder " + data_folder.string() +
           ", and only one program at a time may use its database. Use the window that is open, or close it "
           "and start again.";
}

}
