#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <vector>

namespace qvx {

// The single files the user picked in an open or save dialog during this run. They may be
// read and written until the process ends, in addition to what the permission set grants.
// Shared by the dialog service, which adds to it, and the file service, which checks it.
class RuntimeAllowedPaths {
public:
    void add(std::filesystem::path path);

    // Runs `check` with the list while holding the lock, so a path added by a dialog that is
    // answering right now is either wholly seen or not at all.
    bool check(const std::function<bool(const std::vector<std::filesystem::path>&)>& check) const;

    std::vector<std::filesystem::path> snapshot() const;

private:
    // A dialog answers on the main thread while file commands check the list on the workers.
    mutable std::mutex m_lock;
    std::vector<std::filesystem::path> m_paths;
};

}
