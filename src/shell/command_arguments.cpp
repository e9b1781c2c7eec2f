/*
 * Reads single members of a command's JSON arguments and turns each kind of bad member into an
 * Error of one wording. member treats a non-object, an absent key and a null value alike as
 * absent; the typed readers build on it, and every refusal passes through refusal and
 * argument_refusal.
 */
#include "shell/command_arguments.h"

namespace qvx {

const Json* CommandArguments::member(std::string_view name) const
{
    if (!m_object.is_object())
        return nullptr;
    auto found = m_object.find(std::string(name));
    // A null member counts as absent, so the optional readers answer their fallback for it and
    // required_text reports it as missing.
    if (found == m_object.end() || found->is_null())
        return nullptr;
    return &*found;
}

Error argument_refusal(std::string_view command, std::string_view name, std::string_view reason)
{
    return Error{"invalid args `" + std::string(name) + "` for command `" + std::string(command) + "`: " +
                 std::string(reason)};
}

Error CommandArguments::refusal(std::string_view name, std::string_view reason) const
{
    return argument_refusal(m_command, name, reason);
}

Error CommandArguments::missing(std::string_view name) const
{
    // The name appears twice. For command "open" and name "path" the error reads: invalid args
    // `path` for command `open`: command open missing required key path.
    return refusal(name, "command " + m_command + " missing required key " + std::string(name));
}

Error CommandArguments::wrong_type(std::string_view name, const Json& found, std::string_view expected) const
{
    return refusal(name, "invalid type: " + std::string(found.type_name()) + ", expected " + std::string(expected));
}

Result<std::string> CommandArguments::required_text(std::string_view name) const
{
    const Json* found = member(name);
    if (!found)
        return missing(name);
    if (!found->is_string())
        return wrong_type(name, *found, "a string");
    return found->get<std::string>();
}

Result<std::string> CommandArguments::optional_text(std::string_view name, std::string_view reason) const
{
    const Json* found = member(name);
    // Absent or null answers "", which a caller cannot tell from a member sent as "".
    if (!found)
        return std::string();
    if (!found->is_string())
        return refusal(name, reason);
    return found->get<std::string>();
}

Result<bool> CommandArguments::optional_flag(std::string_view name, bool fallback, std::string_view reason) const
{
    const Json* found = member(name);
    if (!found)
        return fallback;
    if (!found->is_boolean())
        return refusal(name, reason);
    return found->get<bool>();
}

}
