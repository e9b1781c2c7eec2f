#include "fs/file_options.h"

#include "shell/command_arguments.h"
#include "shell/page_json.h"

namespace qvx {
namespace {

// A member that must be a whole number when present.
Result<std::optional<std::int64_t>> whole_number_member(const Json& object, const char* name)
{
    auto found = object.find(name);
    if (found == object.end() || found->is_null())
        return std::optional<std::int64_t>();
    if (!found->is_number_integer())
        return Error{std::string("`") + name + "` must be a whole number"};
    return std::optional<std::int64_t>(found->get<std::int64_t>());
}

Result<bool> flag_member(const Json& object, const char* name, bool fallback)
{
    auto found = object.find(name);
    if (found == object.end() || found->is_null())
        return fallback;
    if (!found->is_boolean())
        return Error{std::string("`") + name + "` must be true or false"};
    return found->get<bool>();
}

Result<WriteOptions> write_options_from_json(const Json& object)
{
    if (!object.is_object())
        return Error{"the options are not an object"};
    WriteOptions options;
    auto base_dir = whole_number_member(object, "baseDir");
    auto mode = whole_number_member(object, "mode");
    auto append = flag_member(object, "append", options.append);
    auto create = flag_member(object, "create", options.create);
    auto create_new = flag_member(object, "createNew", options.create_new);
    if (!base_dir || !mode || !append || !create || !create_new)
        return Error{"the options do not have the expected members"};
    if (mode.value() && (*mode.value() < 0 || *mode.value() > 07777))
        return Error{"`mode` is not a permission mode"};
    options.base_dir = base_dir.value();
    // Only the read and write bits are the page's to give. An execute bit would let a page
    // script leave a program under the home folder beside a shell profile or an autostart
    // entry that runs it; set-id and sticky bits are no file's of the page's either. The mode
    // stays usable, without them, rather than turning the whole options text into none.
    if (mode.value())
        options.mode = std::uint32_t(*mode.value()) & kWritableModeBits;
    options.append = append.value();
    options.create = create.value();
    options.create_new = create_new.value();
    return options;
}

}

WriteOptions parse_write_options(const std::optional<std::string>& header)
{
    if (!header)
        return {};
    Result<Json> parsed = parse_page_json(*header);
    if (!parsed)
        return {};
    Result<WriteOptions> options = write_options_from_json(parsed.value());
    return options ? options.value() : WriteOptions{};
}

Result<ReadOptions> parse_read_options(const Json* options)
{
    if (!options || options->is_null())
        return ReadOptions{};
    if (!options->is_object())
        return argument_refusal("read_file", "options", "the options are not an object");
    auto base_dir = whole_number_member(*options, "baseDir");
    if (!base_dir)
        return argument_refusal("read_file", "options", base_dir.error());
    return ReadOptions{base_dir.value()};
}

}
