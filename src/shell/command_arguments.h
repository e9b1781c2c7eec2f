#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/host_call.h"

namespace qvx {

// "invalid args `<member>` for command `<command>`: <reason>": how a service refuses a
// command for one of its arguments.
Error argument_refusal(std::string_view command, std::string_view name, std::string_view reason);

// Reads the members of a command's JSON arguments (or of an object inside them), refusing any
// of them in that one wording.
class CommandArguments {
public:
    CommandArguments(const Json& object, std::string_view command) : m_object(object), m_command(command) {}

    // The member, or nullptr when it is absent or null: the page sends null for a value it
    // leaves out as often as it leaves the member out.
    const Json* member(std::string_view name) const;

    Error refusal(std::string_view name, std::string_view reason) const;
    // The refusal of a required member that is absent or null.
    Error missing(std::string_view name) const;
    // The refusal of a member of another JSON type than `expected` ("a string", "a sequence").
    Error wrong_type(std::string_view name, const Json& found, std::string_view expected) const;

    // A member that must be a text, refused as missing or of the wrong type.
    Result<std::string> required_text(std::string_view name) const;
    // A member that may be left out (answering ""), and is refused for `reason` when it is no text.
    Result<std::string> optional_text(std::string_view name, std::string_view reason) const;
    // A member that may be left out (answering `fallback`), and is refused for `reason` when
    // it is neither true nor false.
    Result<bool> optional_flag(std::string_view name, bool fallback, std::string_view reason) const;

private:
    const Json& m_object;
    std::string m_command;
};

}
