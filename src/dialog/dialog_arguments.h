#pragma once

#include <string>

#include "base/result.h"
#include "platform/dialog_layer.h"
#include "shell/host_call.h"

namespace qvx {

// The `options` argument of "plugin:dialog|open" and "plugin:dialog|save". A missing or null
// `options` means the defaults.
Result<FileDialogRequest> parse_file_dialog_options(const Json& arguments, FileDialogRequest::Kind kind);

// The arguments of "plugin:dialog|message". `title` defaults to `product_name`; `kind` is
// "info", "warning" or "error" in any letter case (anything else means info); `buttons` is
// "Ok", "OkCancel", "YesNo", "YesNoCancel" or one of the custom forms, a single OK by default.
Result<MessageDialogRequest> parse_message_arguments(const Json& arguments, const std::string& product_name);

}
