/*
 * Fills the placeholders in the compiled-in bridge script with the invoke key, the command
 * endpoint and the host call function's name.
 */
#include "bridge/bridge_script.h"

#include "bridge/endpoints.h"
#include "platform/host_call_transport.h"

namespace qvx {

std::string bridge_script(const std::string& invoke_key)
{
    std::string text(bridge_script_source());
    // The search resumes after the inserted value, so a value that contains a placeholder is not
    // replaced again.
    auto replace_all = [&text](std::string_view placeholder, std::string_view value) {
        for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
            text.replace(at, placeholder.size(), value);
    };
    replace_all("@KEY@", invoke_key);
    replace_all("@ENDPOINT@", kCommandEndpoint);
    replace_all("@FUNCTION@", kHostCallFunction);
    return text;
}

}
