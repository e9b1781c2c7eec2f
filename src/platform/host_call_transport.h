#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qvx {

// The request header in which a host call carries the run's invoke key.
inline constexpr std::string_view kInvokeKeyHeader = "qvx-invoke-key";

// The error of a call's body longer than `limit`, the most its reader was asked to take.
inline std::string too_long_body_text(std::size_t limit)
{
    return "it holds more than the " + std::to_string(limit) + " bytes a call may carry";
}

// The function through which the bridge script hands a call to the web-process extension. The
// extension puts it on the global object of the page's own top document only; the bridge
// script takes it and removes it before any page script runs, so no other script can reach it.
//
//   __qvxHostCall(address, headers, body, rawBytes, settle)
//     address   the command key, percent-encoded
//     headers   null, or a flat array of names and values: [name, value, name, value, …]
//     body      the JSON text, or with rawBytes an ArrayBuffer or a Uint8Array
//     settle    called once with (ok, kind, value): kind 0 is JSON text for the script to parse,
//               1 an ArrayBuffer, 2 a text as it is, 3 a call the host dropped unanswered
inline constexpr std::string_view kHostCallFunction = "__qvxHostCall";

}
