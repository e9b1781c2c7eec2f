/*
 * Decides when to reload a page whose web process ended, and the address it is reloaded under.
 */
#include "platform/page_restart_rule.h"

namespace qvx {

PageRestart PageRestartRule::on_web_process_ended(Clock::time_point now)
{
    const bool again_soon = m_last_end && now - *m_last_end < kRepeatWindow;
    m_last_end = now;
    return again_soon ? PageRestart::AfterMessage : PageRestart::Now;
}

std::string restarted_page_address(std::string_view start_address)
{
    // Drops the query and fragment, so "app/index.html?x=1#a" becomes
    // "app/index.html?restarted=1".
    std::string_view document = start_address.substr(0, start_address.find_first_of("?#"));
    std::string address(document);
    address += '?';
    address += kPageRestartedParameter;
    address += "=1";
    return address;
}

}
