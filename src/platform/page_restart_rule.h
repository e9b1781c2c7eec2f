#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace qvx {

// What the window does when the web process that runs its page ends unasked (the kernel's
// out-of-memory killer, a crash): the host goes on, so the page is loaded again in a new web
// process, which starts at the sign-in. Nothing of this touches the database; what was saved
// is there, what was typed and not saved is gone with the process.
enum class PageRestart {
    Now,            // the first end in a while: load the page again at once
    AfterMessage,   // it ended again soon after: tell the user first, and load it again once
                    // the message is closed, rather than loop through restarts on our own
};

class PageRestartRule {
public:
    using Clock = std::chrono::steady_clock;
    // An end within this long of the one before counts as "again soon".
    static constexpr std::chrono::seconds kRepeatWindow{60};

    PageRestart on_web_process_ended(Clock::time_point now);

private:
    std::optional<Clock::time_point> m_last_end;
};

// The address the page is loaded again under: its start address with a mark that lets the
// page say, at the sign-in, that it had to be restarted.
std::string restarted_page_address(std::string_view start_address);

// The mark's query parameter; the page looks for the same name.
inline constexpr std::string_view kPageRestartedParameter = "restarted";

}
