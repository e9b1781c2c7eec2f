/*
 * Keeps the user-picked paths under one mutex: add skips a path already present, check runs a
 * caller's test under the lock, and snapshot copies the list.
 */
#include "permissions/runtime_allowed_paths.h"

#include <algorithm>

namespace qvx {

void RuntimeAllowedPaths::add(std::filesystem::path path)
{
    std::lock_guard guard(m_lock);
    if (std::find(m_paths.begin(), m_paths.end(), path) == m_paths.end())
        m_paths.push_back(std::move(path));
}

bool RuntimeAllowedPaths::check(const std::function<bool(const std::vector<std::filesystem::path>&)>& check) const
{
    std::lock_guard guard(m_lock);
    // The callback must not call add or snapshot on this object, because the mutex is not
    // recursive.
    return check(m_paths);
}

std::vector<std::filesystem::path> RuntimeAllowedPaths::snapshot() const
{
    std::lock_guard guard(m_lock);
    return m_paths;
}

}
