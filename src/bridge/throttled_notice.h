#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

namespace qvx {

// Counts events and says when a line about them is due: at the first event, then at most once
// per interval, with the number of events since the last line. A flood of refused calls, which
// content of another origin can send, then costs one line a second instead of one a call.
class ThrottledNotice {
public:
    using Clock = std::chrono::steady_clock;

    explicit ThrottledNotice(Clock::duration interval = std::chrono::seconds(1)) : m_interval(interval) {}

    // Counts one event at `now`; answers the count to report when a line is due.
    std::optional<std::uint64_t> note(Clock::time_point now);

private:
    // Held while counting: the notice takes events from whatever thread refuses a call, and
    // two at once must neither lose a count nor both print the same line.
    std::mutex m_lock;
    Clock::duration m_interval;
    std::optional<Clock::time_point> m_last_line;
    std::uint64_t m_unreported = 0;
};

}
