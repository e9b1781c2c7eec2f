#include "platform/gtk/gtk_host_calls.h"

#include <gio/gunixfdlist.h>
#include <fcntl.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "base/text_encoding.h"
#include "platform/extension_folder.h"
#include "platform/gtk/host_call_wire.h"
#include "platform/host_call_transport.h"
#include "platform/scheme_reply.h"

namespace qvx {
namespace {

// The request a fetch to the command endpoint makes for the same call. The origin, the key and
// the body's kind come from the extension alone: a header of the page's own by any of these
// names is replaced, as a fetch never sends the page's Origin either.
SchemeRequest request_of(HostCallRequestWire call, const std::string& command_endpoint)
{
    SchemeRequest request;
    request.method = "POST";
    request.uri = command_endpoint + call.command_address;
    for (auto& [name, value] : call.headers)
        request.headers[ascii_lower_case(name)] = std::move(value);
    request.headers["origin"] = std::move(call.origin);
    request.headers[std::string(kInvokeKeyHeader)] = std::move(call.invoke_key);
    request.headers["content-type"] = call.raw_bytes ? "application/octet-stream" : "application/json";
    if (call.body.in_memfd()) {
        // Read only once the call's headers have let it through, and off the main thread.
        auto body = std::make_shared<WireBody>(std::move(call.body));
        request.read_body = [body](std::size_t limit) { return body->read(limit); };
    } else {
        request.body = std::move(call.body.inline_bytes);
    }
    return request;
}

HostCallAnswerWire text_answer(const std::string& text)
{
    HostCallAnswerWire answer;
    answer.ok = false;
    answer.kind = AnswerKind::Text;
    answer.body.inline_bytes.assign(text.begin(), text.end());
    answer.body.size = text.size();
    return answer;
}

// A large answer in the file the call lent for it, where it fits; else as WireBody::holding
// makes it.
Result<WireBody> answer_body(const SchemeResponse& response, const UniqueFd& answer_file, bool& in_answer_file)
{
    in_answer_file = false;
    if (response.body.size() > kInlineBodyLimit && answer_file.valid() &&
        write_into_reused_memfd(answer_file.get(), response.body.data(), response.body.size())) {
        WireBody body;
        body.memfd = UniqueFd(::fcntl(answer_file.get(), F_DUPFD_CLOEXEC, 0));
        body.size = response.body.size();
        in_answer_file = body.memfd.valid();
        if (in_answer_file)
            return body;
    }
    return WireBody::holding(response.body.data(), response.body.size());
}

// The reply for an answer the bridge wrote for a fetch: its status and content type say what
// the page's promise does with the body.
HostCallAnswerWire answer_of(const SchemeResponse& response, const UniqueFd& answer_file)
{
    HostCallAnswerWire answer;
    answer.ok = response.status >= 200 && response.status < 300;
    if (response.content_type.starts_with("application/octet-stream"))
        answer.kind = AnswerKind::Bytes;
    else if (response.content_type.starts_with("application/json"))
        answer.kind = AnswerKind::Json;
    else
        answer.kind = AnswerKind::Text;
    Result<WireBody> body = answer_body(response, answer_file, answer.in_answer_file);
    if (!body)
        return text_answer("the host's answer could not be handed over: " + body.error());
    answer.body = std::move(body).value();
    return answer;
}

void send_reply(WebKitUserMessage* message, const HostCallAnswerWire& answer)
{
    GUnixFDList* fds = g_unix_fd_list_new();
    GVariant* parameters = host_call_answer_parameters(answer, fds);
    webkit_user_message_send_reply(message,
                                   webkit_user_message_new_with_fd_list(kHostCallMessageName, parameters, fds));
    g_object_unref(fds);
}

// The reply to one message, finished once: with the answer, or by letting the message go
// unanswered (the extension then learns the call was dropped, as a fetch does). The call's
// answer file, once the call is read, is the one `answer_file` then holds.
SchemeReply reply_to(WebKitUserMessage* message, const HostCallChannel* channel,
                     std::shared_ptr<UniqueFd> answer_file)
{
    g_object_ref(message);
    auto finish = [message, channel, answer_file](SchemeResponse response) {
        // A large answer goes into its memory file here, on the thread that answered.
        auto answer = std::make_shared<HostCallAnswerWire>(answer_of(response, *answer_file));
        channel->run_on_main([message, answer] {
            send_reply(message, *answer);
            g_object_unref(message);
        });
    };
    auto abandon = [message, channel] { channel->run_on_main([message] { g_object_unref(message); }); };
    return make_scheme_reply(std::move(finish), std::move(abandon));
}

gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer data)
{
    if (g_strcmp0(webkit_user_message_get_name(message), kHostCallMessageName) != 0)
        return FALSE;
    const auto* channel = static_cast<const HostCallChannel*>(data);
    auto answer_file = std::make_shared<UniqueFd>();
    SchemeReply reply = reply_to(message, channel, answer_file);
    Result<HostCallRequestWire> call =
        read_host_call_request(webkit_user_message_get_parameters(message), webkit_user_message_get_fd_list(message));
    if (call)
        *answer_file = std::move(call.value().answer_file);
    const SchemeHandler* handler = channel->handler();
    if (!call) {
        SchemeResponse refusal{500, "text/plain", {}, Bytes(call.error().begin(), call.error().end())};
        reply(std::move(refusal));
        return TRUE;
    }
    if (handler)
        (*handler)(request_of(std::move(call).value(), channel->command_endpoint), std::move(reply));
    return TRUE;
}

}

Result<void> load_bridge_extension(WebKitWebContext* context, const ExtensionSettings* settings)
{
    QVX_TRY_ASSIGN(std::filesystem::path folder, extension_folder_of_this_executable());
    QVX_TRY(check_extension_folder(folder, ::geteuid()));
    webkit_web_context_set_web_extensions_directory(context, folder.c_str());
    // The sandboxed web process sees only what it is given: the extension folder, read-only.
    webkit_web_context_add_path_to_sandbox(context, folder.c_str(), TRUE);
    g_signal_connect(context, "initialize-web-extensions",
                     G_CALLBACK(+[](WebKitWebContext* context, gpointer data) {
                         const auto* settings = static_cast<const ExtensionSettings*>(data);
                         // No key yet means no window yet: the extension then gives the
                         // process's documents nothing, and their calls go through fetch.
                         if (settings->invoke_key.empty())
                             return;
                         webkit_web_context_set_web_extensions_initialization_user_data(
                             context, g_variant_new("(ss)", settings->invoke_key.c_str(),
                                                    settings->page_origin.c_str()));
                     }),
                     const_cast<ExtensionSettings*>(settings));
    return {};
}

void serve_host_call_messages(WebKitWebView* view, const HostCallChannel* channel)
{
    g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message),
                     const_cast<HostCallChannel*>(channel));
}

}
