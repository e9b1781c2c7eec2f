#include "dialog/dialog_service.h"

#include "config/app_context.h"
#include "dialog/dialog_arguments.h"
#include "dialog/file_dialog_rules.h"
#include "platform/dialog_layer.h"

namespace qvx {

DialogService::DialogService(std::shared_ptr<RuntimeAllowedPaths> allowed) : m_allowed(std::move(allowed)) {}

Result<void> DialogService::setup(AppHandle& app)
{
    m_app = &app;
    return {};
}

bool DialogService::handle_command(std::string_view command, HostCall call, Responder responder)
{
    // Commands arrive on the main thread, where the dialog layer takes its requests.
    if (command == "open") {
        show_file_dialog(call, FileDialogRequest::Kind::Open, std::move(responder));
        return true;
    }
    if (command == "save") {
        show_file_dialog(call, FileDialogRequest::Kind::Save, std::move(responder));
        return true;
    }
    if (command == "message") {
        show_message(call, std::move(responder));
        return true;
    }
    return false;
}

void DialogService::show_file_dialog(const HostCall& call, FileDialogRequest::Kind kind, Responder responder)
{
    Result<FileDialogRequest> request = parse_file_dialog_options(call.json_arguments(), kind);
    if (!request)
        return responder.reject(request.error());

    bool multiple = kind == FileDialogRequest::Kind::Open && request.value().multiple;
    std::vector<FileFilter> filters = request.value().filters;
    auto done = [allowed = m_allowed, responder, kind, multiple,
                 filters = std::move(filters)](std::optional<std::vector<std::string>> chosen) {
        if (!chosen || chosen->empty())
            return responder.resolve(nullptr);
        std::vector<std::string> paths = std::move(*chosen);
        if (kind == FileDialogRequest::Kind::Save) {
            for (std::string& path : paths)
                path = with_default_extension(path, filters);
        }
        // Allowed before the page hears the answer, so that its very next call may use it.
        for (const std::string& path : paths)
            allowed->add(path);
        if (multiple)
            return responder.resolve(Json(paths));
        responder.resolve(paths.front());
    };
    m_app->dialogs.show_file_dialog(std::move(request).value(), std::move(done));
}

void DialogService::show_message(const HostCall& call, Responder responder)
{
    Result<MessageDialogRequest> request =
        parse_message_arguments(call.json_arguments(), m_app->context.config.product_name);
    if (!request)
        return responder.reject(request.error());
    m_app->dialogs.show_message(std::move(request).value(),
                                [responder](std::string answer) { responder.resolve(std::move(answer)); });
}

}
