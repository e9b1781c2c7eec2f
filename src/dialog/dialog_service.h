#pragma once

#include <memory>

#include "permissions/runtime_allowed_paths.h"
#include "platform/dialog_layer.h"
#include "shell/host_service.h"

namespace qvx {

// The service "dialog": the native open, save and message dialogs, modal to the window. A path
// the user picks becomes readable and writable for the rest of the run.
class DialogService final : public HostService {
public:
    // The dialogs are shown through `dialogs`; a message without a title of its own is titled
    // `product_name`. Picked paths are added to `allowed`.
    DialogService(std::shared_ptr<RuntimeAllowedPaths> allowed, DialogLayer& dialogs, std::string product_name);

    std::string_view name() const override { return "dialog"; }
    bool handle_command(std::string_view command, HostCall call, Responder responder) override;

private:
    void show_file_dialog(const HostCall& call, FileDialogRequest::Kind kind, Responder responder);
    void show_message(const HostCall& call, Responder responder);

    std::shared_ptr<RuntimeAllowedPaths> m_allowed;
    DialogLayer& m_dialogs;
    const std::string m_product_name;
};

}
