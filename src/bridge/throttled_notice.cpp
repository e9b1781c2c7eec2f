/*
 * Counts every event under the lock and, when a line is due, returns the unreported count, this
 * event included, and resets it to zero.
 */
#include "bridge/throttled_notice.h"

#include <utility>

namespace qvx {

std::optional<std::uint64_t> ThrottledNotice::note(Clock::time_point now)
{
    std::lock_guard guard(m_lock);
    ++m_unreported;
    if (m_last_line && now - *m_last_line < m_interval)
        return std::nullopt;
    m_last_line = now;
    return std::exchange(m_unreported, 0);
}

}
