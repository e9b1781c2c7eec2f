/*
 * Turns the JSON arguments of the dialog commands into request records, refusing a value of the
 * wrong shape with an error that names the member. File dialog options come from a nested
 * "options" object, and "multiple" and "directory" are read only for the open kind. Message
 * arguments are read from the top level. Buttons come either from a named set or from custom
 * labels, each of which answers with itself.
 */
#include "dialog/dialog_arguments.h"

#include "base/text_encoding.h"

#include "shell/command_arguments.h"

namespace qvx {
namespace {

using Button = MessageDialogRequest::Button;

constexpr std::string_view kExpectedText = "expected a text";
constexpr std::string_view kExpectedFlag = "expected true or false";

// A missing "filters" gives no filters; any malformed entry or extension refuses the whole list
// with the same message.
Result<std::vector<FileFilter>> parse_filters(const CommandArguments& options)
{
    std::vector<FileFilter> filters;
    const Json* found = options.member("filters");
    if (!found)
        return filters;
    Error bad = options.refusal("filters", "expected a list of { name, extensions } with texts");
    if (!found->is_array())
        return bad;
    for (const Json& entry : *found) {
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
            !entry.contains("extensions") || !entry["extensions"].is_array())
            return bad;
        FileFilter filter{entry["name"].get<std::string>(), {}};
        for (const Json& extension : entry["extensions"]) {
            if (!extension.is_string())
                return bad;
            filter.extensions.push_back(extension.get<std::string>());
        }
        filters.push_back(std::move(filter));
    }
    return filters;
}

// Matches in any letter case; any other kind, an empty one included, means Info.
MessageDialogRequest::Level parse_level(const std::string& kind)
{
    std::string lower = ascii_lower_case(kind);
    if (lower == "warning")
        return MessageDialogRequest::Level::Warning;
    if (lower == "error")
        return MessageDialogRequest::Level::Error;
    return MessageDialogRequest::Level::Info;
}

const Button kOk{"Ok", "OK"};
const Button kCancel{"Cancel", "Cancel"};
const Button kYes{"Yes", "Yes"};
const Button kNo{"No", "No"};

// A single custom label may be a bare text or a one-item list; otherwise the list must hold
// exactly `count` texts, so {"OkCancelCustom": ["Go"]} is refused.
Result<std::vector<std::string>> custom_labels(const Json& value, std::size_t count)
{
    std::vector<std::string> labels;
    if (count == 1 && value.is_string())
        return std::vector<std::string>{value.get<std::string>()};
    if (!value.is_array() || value.size() != count)
        return Error{"wrong number of labels"};
    for (const Json& label : value) {
        if (!label.is_string())
            return Error{"a label is not a text"};
        labels.push_back(label.get<std::string>());
    }
    return labels;
}

Result<std::vector<Button>> parse_buttons(const CommandArguments& arguments)
{
    const Json* found = arguments.member("buttons");
    if (!found)
        return std::vector<Button>{kOk};
    Error bad = arguments.refusal("buttons", "expected \"Ok\", \"OkCancel\", \"YesNo\", \"YesNoCancel\", or an "
                                             "object with \"OkCustom\", \"OkCancelCustom\" or \"YesNoCancelCustom\"");
    if (found->is_string()) {
        std::string name = found->get<std::string>();
        if (name == "Ok")
            return std::vector<Button>{kOk};
        if (name == "OkCancel")
            return std::vector<Button>{kOk, kCancel};
        if (name == "YesNo")
            return std::vector<Button>{kYes, kNo};
        if (name == "YesNoCancel")
            return std::vector<Button>{kYes, kNo, kCancel};
        return bad;
    }
    // A custom form is an object with exactly one member, whose name picks the number of labels.
    if (!found->is_object() || found->size() != 1)
        return bad;
    const std::string form = found->begin().key();
    const Json& value = found->begin().value();
    // An unknown form name gives a count of 0 and is refused.
    std::size_t count = form == "OkCustom" ? 1 : form == "OkCancelCustom" ? 2 : form == "YesNoCancelCustom" ? 3 : 0;
    if (count == 0)
        return bad;
    Result<std::vector<std::string>> labels = custom_labels(value, count);
    // The specific message from custom_labels is replaced by the general refusal for buttons.
    if (!labels)
        return bad;
    // A custom button answers with its own label.
    std::vector<Button> buttons;
    for (const std::string& label : labels.value())
        buttons.push_back({label, label});
    return buttons;
}

}

Result<FileDialogRequest> parse_file_dialog_options(const Json& arguments, FileDialogRequest::Kind kind)
{
    std::string command = kind == FileDialogRequest::Kind::Open ? "open" : "save";
    FileDialogRequest request;
    request.kind = kind;
    CommandArguments reader(arguments, command);
    const Json* found = reader.member("options");
    if (!found)
        return request;
    if (!found->is_object())
        return reader.refusal("options", "expected an object");
    CommandArguments options(*found, command);

    QVX_TRY_ASSIGN(request.title, options.optional_text("title", kExpectedText));
    QVX_TRY_ASSIGN(request.default_path, options.optional_text("defaultPath", kExpectedText));
    QVX_TRY_ASSIGN(request.filters, parse_filters(options));
    // Save requests never read "multiple" or "directory".
    if (kind == FileDialogRequest::Kind::Open) {
        QVX_TRY_ASSIGN(request.multiple, options.optional_flag("multiple", false, kExpectedFlag));
        QVX_TRY_ASSIGN(request.directory, options.optional_flag("directory", false, kExpectedFlag));
    }
    return request;
}

Result<MessageDialogRequest> parse_message_arguments(const Json& arguments, const std::string& product_name)
{
    CommandArguments reader(arguments, "message");
    const Json* message = reader.member("message");
    // A message of another type is refused as a missing one.
    if (!message || !message->is_string())
        return reader.missing("message");
    // Title and kind are read, and so type-checked, before the buttons.
    QVX_TRY_ASSIGN(std::string title, reader.optional_text("title", kExpectedText));
    QVX_TRY_ASSIGN(std::string kind, reader.optional_text("kind", kExpectedText));

    MessageDialogRequest request;
    QVX_TRY_ASSIGN(request.buttons, parse_buttons(reader));
    request.message = message->get<std::string>();
    // Presence is checked on the raw arguments: a missing or null title uses the product name,
    // while an empty text is kept as given.
    bool has_title = arguments.contains("title") && !arguments["title"].is_null();
    request.title = has_title ? std::move(title) : product_name;
    request.level = parse_level(kind);
    return request;
}

}
