/*
 * Serves the dialog plugin's open, save and message commands on top of a DialogLayer. Each command
 * parses its arguments and rejects the call on a parse error. Otherwise it shows a dialog whose
 * callback answers the call. Each chosen path is added to the shared runtime-allowed paths before
 * the page hears it. Saving may loop through the file dialog and an overwrite question until the
 * user picks a name, replaces a file or cancels.
 */
#include "dialog/dialog_service.h"

#include "dialog/dialog_arguments.h"
#include "platform/dialog_layer.h"
#include "platform/file_dialog_rules.h"

namespace qvx {

DialogService::DialogService(std::shared_ptr<RuntimeAllowedPaths> allowed, DialogLayer& dialogs,
                             std::string product_name)
    : m_allowed(std::move(allowed)), m_dialogs(dialogs), m_product_name(std::move(product_name))
{
}

// Returns true once it has taken the call; any other command returns false without answering.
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

namespace {

// Allowed before the page hears the answer, so that its very next call may use it.
void answer_paths(RuntimeAllowedPaths& allowed, const Responder& responder, std::vector<std::string> paths, bool list)
{
    // Callers pass a non-empty list, because the single-path answer takes the first element.
    for (const std::string& path : paths)
        allowed.add(path);
    if (list)
        return responder.resolve(Json(paths));
    responder.resolve(paths.front());
}

// Shows the save dialog until the user gives a name that replaces no file unasked, or cancels.
// A declined question leads back to the dialog, as GTK's chooser goes back when its own is.
void ask_for_save_path(DialogLayer& dialogs, std::shared_ptr<RuntimeAllowedPaths> allowed, FileDialogRequest request,
                       Responder responder)
{
    FileDialogRequest shown = request;
    // The request is also kept in the callback, since it is needed again for the extension, the
    // title and reopening.
    dialogs.show_file_dialog(std::move(shown), [&dialogs, allowed, request = std::move(request),
                                                responder](std::optional<std::vector<std::string>> chosen) mutable {
        if (!chosen || chosen->empty())
            return responder.resolve(nullptr);
        // The path that is answered and allowed is the extended one, not the name the dialog
        // returned.
        std::string path = with_default_extension(chosen->front(), request.filters);
        std::optional<MessageDialogRequest> question =
            overwrite_question(chosen->front(), path, request.title.empty() ? "Save" : request.title);
        if (!question)
            return answer_paths(*allowed, responder, {path}, false);
        dialogs.show_message(std::move(*question), [&dialogs, allowed, request = std::move(request), responder,
                                                    path](std::string answer) mutable {
            if (answer == "Replace")
                return answer_paths(*allowed, responder, {path}, false);
            // Any answer other than "Replace" reopens the dialog at the proposed path, with the
            // same allowed set and responder.
            request.default_path = path;
            ask_for_save_path(dialogs, std::move(allowed), std::move(request), std::move(responder));
        });
    });
}

}

void DialogService::show_file_dialog(const HostCall& call, FileDialogRequest::Kind kind, Responder responder)
{
    Result<FileDialogRequest> request = parse_file_dialog_options(call.json_arguments(), kind);
    if (!request)
        return responder.reject(request.error());
    // Save goes through the overwrite loop; open answers from a single callback.
    if (kind == FileDialogRequest::Kind::Save)
        return ask_for_save_path(m_dialogs, m_allowed, std::move(request).value(), std::move(responder));

    // Read before the request is moved into the dialog call.
    bool multiple = request.value().multiple;
    auto done = [allowed = m_allowed, responder, multiple](std::optional<std::vector<std::string>> chosen) {
        if (!chosen || chosen->empty())
            return responder.resolve(nullptr);
        answer_paths(*allowed, responder, std::move(*chosen), multiple);
    };
    m_dialogs.show_file_dialog(std::move(request).value(), std::move(done));
}

void DialogService::show_message(const HostCall& call, Responder responder)
{
    Result<MessageDialogRequest> request =
        parse_message_arguments(call.json_arguments(), m_product_name);
    if (!request)
        return responder.reject(request.error());
    // The dialog's answer text reaches the page as it is, whatever button set was shown.
    m_dialogs.show_message(std::move(request).value(),
                                [responder](std::string answer) { responder.resolve(std::move(answer)); });
}

}
