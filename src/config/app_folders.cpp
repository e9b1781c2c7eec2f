/*
 * Appends the identifier to the roaming and local data folders; config and data share one path,
 * local data and cache share another.
 */
#include "config/app_folders.h"

namespace qvx {

AppFolders AppFolders::from_known_folders(const std::filesystem::path& roaming_data,
                                          const std::filesystem::path& local_data,
                                          const std::filesystem::path& home,
                                          const std::string& identifier)
{
    return {roaming_data / identifier, roaming_data / identifier, local_data / identifier,
            local_data / identifier, home};
}

}
