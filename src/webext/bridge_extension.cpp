// The web-process side of the host bridge: gives the page's own top document one function that
// hands each call to the host as a user message, and settles the call with the host's reply.
// Beside the fetch path it saves the web engine's request machinery, which moves a custom
// scheme's answer through fresh shared memory 8 KiB at a time: large bodies travel here as one
// sealed memory file each way, read once into memory the page's script owns.
//
// The host checks every call as it checks a fetched one (invoke key, origin, permission); what
// this side adds is the caller's real origin, taken from the frame and never from the page.

#include <webkit2/webkit-web-extension.h>

#include <gio/gunixfdlist.h>

#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/gtk/host_call_wire.h"
#include "platform/host_call_transport.h"
#include "platform/navigation_rule.h"

namespace {

using namespace qvx;

enum SettleKind : guint { kLostCall = 3 };

struct ExtensionState {
    WebKitWebExtension* extension = nullptr;
    std::string invoke_key;
    std::string page_origin;
    // Each page's count of top documents so far: an answer to a call of an earlier document
    // finds no continuation and is dropped, as a reload drops a fetch's.
    std::unordered_map<guint64, guint64> document_counts;
    // The memory files that carry large bodies, kept from call to call: the calls' own, and
    // those lent for the host to write large answers into.
    ReusedMemfds body_files;
    ReusedMemfds answer_files;
};

ExtensionState& state()
{
    static ExtensionState instance;
    return instance;
}

// The document a function was given to.
struct DocumentBinding {
    guint64 page_id;
    guint64 document;
    WebKitFrame* frame;  // a reference of our own
};

struct PendingCall {
    guint64 page_id;
    guint64 document;
    JSCValue* settle;    // a reference of our own
    std::uint64_t loan;         // the kept memory file the body went in, given back with the answer
    std::uint64_t answer_loan;  // the kept memory file lent for the answer, given back likewise
};

// A body being sent, and the kept memory file it was written into (loan 0: none).
struct SentBody {
    WireBody wire;
    std::uint64_t loan = 0;
};

// Inline when small; a large one in a memory file kept from an earlier call where one is free.
Result<SentBody> sent_body(const void* data, std::size_t size)
{
    SentBody sent;
    if (size <= kInlineBodyLimit) {
        QVX_TRY_ASSIGN(sent.wire, WireBody::holding(data, size));
        return sent;
    }
    QVX_TRY_ASSIGN(ReusedMemfds::Lent lent, state().body_files.lend(data, size));
    sent.wire.memfd = std::move(lent.fd);
    sent.wire.size = size;
    sent.loan = lent.loan;
    return sent;
}

std::string string_argument(GPtrArray* args, guint index)
{
    if (index >= args->len)
        return {};
    auto* value = static_cast<JSCValue*>(g_ptr_array_index(args, index));
    if (!jsc_value_is_string(value))
        return {};
    char* text = jsc_value_to_string(value);
    std::string result(text);
    g_free(text);
    return result;
}

// The page's own headers, from the flat list of names and values the script made.
std::vector<std::pair<std::string, std::string>> header_argument(JSCValue* list)
{
    std::vector<std::pair<std::string, std::string>> headers;
    if (!jsc_value_is_array(list))
        return headers;
    JSCValue* length_value = jsc_value_object_get_property(list, "length");
    guint length = guint(jsc_value_to_int32(length_value));
    g_object_unref(length_value);
    for (guint index = 0; index + 1 < length; index += 2) {
        JSCValue* name = jsc_value_object_get_property_at_index(list, index);
        JSCValue* value = jsc_value_object_get_property_at_index(list, index + 1);
        char* name_text = jsc_value_to_string(name);
        char* value_text = jsc_value_to_string(value);
        headers.emplace_back(name_text, value_text);
        g_free(name_text);
        g_free(value_text);
        g_object_unref(name);
        g_object_unref(value);
    }
    return headers;
}

// The call's body as it travels: raw bytes from an ArrayBuffer or a typed array, or the JSON
// text as UTF-8.
Result<SentBody> body_argument(JSCValue* body, bool raw_bytes)
{
    if (raw_bytes && jsc_value_is_array_buffer(body)) {
        gsize size = 0;
        void* data = jsc_value_array_buffer_get_data(body, &size);
        return sent_body(data, size);
    }
    if (raw_bytes && jsc_value_is_typed_array(body)) {
        gsize length = 0;
        void* data = jsc_value_typed_array_get_data(body, &length);
        return sent_body(data, jsc_value_typed_array_get_size(body));
    }
    if (raw_bytes)
        return Error{"the call's raw body is neither an ArrayBuffer nor a typed array"};
    GBytes* text = jsc_value_to_string_as_bytes(body);
    gsize size = 0;
    const void* data = g_bytes_get_data(text, &size);
    Result<SentBody> sent = sent_body(data, size);
    g_bytes_unref(text);
    return sent;
}

void settle(JSCValue* settle_function, bool ok, guint kind, JSCValue* value)
{
    JSCValue* result = jsc_value_function_call(settle_function, G_TYPE_BOOLEAN, gboolean(ok), G_TYPE_UINT, kind,
                                               JSC_TYPE_VALUE, value, G_TYPE_NONE);
    if (result)
        g_object_unref(result);
    // An exception thrown by the page's continuation is the page's, not this call's.
    jsc_context_clear_exception(jsc_value_get_context(settle_function));
}

void settle_with_text(JSCValue* settle_function, bool ok, guint kind, const std::string& text)
{
    JSCValue* value = jsc_value_new_string(jsc_value_get_context(settle_function), text.c_str());
    settle(settle_function, ok, kind, value);
    g_object_unref(value);
}

// Copies the answer's bytes once, straight into an ArrayBuffer the page's script owns: a
// buffer made over the mapped file itself would not be the script's to keep. A new buffer's
// memory is not touched yet, so huge pages can still back it before the read fills it.
Result<JSCValue*> bytes_value(JSCContext* context, const WireBody& body)
{
    JSCValue* array = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, gsize(body.size));
    gsize length = 0;
    auto* target = static_cast<std::uint8_t*>(jsc_value_typed_array_get_data(array, &length));
    prefer_huge_pages(target, std::size_t(body.size));
    if (!body.in_memfd()) {
        if (!body.inline_bytes.empty())
            std::memcpy(target, body.inline_bytes.data(), body.inline_bytes.size());
    } else if (Result<void> read = read_memfd_into(body.memfd.get(), target, std::size_t(body.size)); !read) {
        g_object_unref(array);
        return Error{"the host's answer could not be read: " + read.error()};
    }
    JSCValue* buffer = jsc_value_typed_array_get_buffer(array);
    g_object_unref(array);
    return buffer;
}

// The answer's text as a script string, decoded from the mapped file with no copy before; from
// the call's answer file, which is lent again next, it is copied out first.
Result<JSCValue*> text_value(JSCContext* context, WireBody& body, bool in_answer_file)
{
    GBytes* bytes = nullptr;
    if (!body.in_memfd()) {
        bytes = g_bytes_new(body.inline_bytes.data(), body.inline_bytes.size());
    } else if (in_answer_file) {
        auto* copy = static_cast<std::uint8_t*>(g_malloc(gsize(body.size)));
        if (Result<void> read = read_memfd_into(body.memfd.get(), copy, std::size_t(body.size)); !read) {
            g_free(copy);
            return Error{"the host's answer could not be read: " + read.error()};
        }
        bytes = g_bytes_new_take(copy, gsize(body.size));
    } else {
        QVX_TRY_ASSIGN(MappedMemfd mapped, MappedMemfd::map(body.memfd.get(), body.size));
        auto* owned = new MappedMemfd(std::move(mapped));
        bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                           [](gpointer data) { delete static_cast<MappedMemfd*>(data); }, owned);
    }
    JSCValue* text = jsc_value_new_string_from_bytes(context, bytes);
    g_bytes_unref(bytes);
    return text;
}

void deliver_answer(JSCValue* settle_function, WebKitUserMessage* reply)
{
    Result<HostCallAnswerWire> answer =
        read_host_call_answer(webkit_user_message_get_parameters(reply), webkit_user_message_get_fd_list(reply));
    if (!answer) {
        settle_with_text(settle_function, false, guint(AnswerKind::Text), answer.error());
        return;
    }
    HostCallAnswerWire& read = answer.value();
    JSCContext* context = jsc_value_get_context(settle_function);
    Result<JSCValue*> value = read.kind == AnswerKind::Bytes ? bytes_value(context, read.body)
                                                             : text_value(context, read.body, read.in_answer_file);
    if (!value) {
        settle_with_text(settle_function, false, guint(AnswerKind::Text), value.error());
        return;
    }
    settle(settle_function, read.ok, guint(read.kind), value.value());
    g_object_unref(value.value());
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* pending = static_cast<PendingCall*>(data);
    GError* error = nullptr;
    WebKitUserMessage* reply =
        webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &error);
    // Answered or dropped, the host has read the body by now, or never will.
    state().body_files.give_back(pending->loan);
    auto current = state().document_counts.find(pending->page_id);
    bool same_document = current != state().document_counts.end() && current->second == pending->document;
    if (same_document) {
        if (reply)
            deliver_answer(pending->settle, reply);
        else
            settle_with_text(pending->settle, false, kLostCall, error ? error->message : "no answer");
    }
    g_clear_error(&error);
    if (reply)
        g_object_unref(reply);
    // The answer, if it was in the lent file, has been copied into the page's memory above.
    state().answer_files.give_back(pending->answer_loan);
    g_object_unref(pending->settle);
    delete pending;
}

// __qvxHostCall(address, headers, body, rawBytes, settle)
void host_call(GPtrArray* args, gpointer data)
{
    auto* binding = static_cast<DocumentBinding*>(data);
    if (args->len < 5)
        return;
    auto* settle_function = static_cast<JSCValue*>(g_ptr_array_index(args, 4));
    if (!jsc_value_is_function(settle_function))
        return;
    // A page already gone drops the call, as it drops a fetch: the promise still settles.
    WebKitWebPage* page = webkit_web_extension_get_page(state().extension, binding->page_id);
    if (!page) {
        settle_with_text(settle_function, false, kLostCall, "the page is gone");
        return;
    }

    HostCallRequestWire request;
    request.command_address = string_argument(args, 0);
    // The document's origin as the engine knows it, never as a script says it.
    request.origin = std::string(origin_of_uri(webkit_frame_get_uri(binding->frame)));
    request.invoke_key = state().invoke_key;
    request.raw_bytes = jsc_value_to_boolean(static_cast<JSCValue*>(g_ptr_array_index(args, 3)));
    request.headers = header_argument(static_cast<JSCValue*>(g_ptr_array_index(args, 1)));
    Result<SentBody> body = body_argument(static_cast<JSCValue*>(g_ptr_array_index(args, 2)), request.raw_bytes);
    if (!body) {
        settle_with_text(settle_function, false, guint(AnswerKind::Text), body.error());
        return;
    }
    request.body = std::move(body.value().wire);
    std::uint64_t loan = body.value().loan;
    // A call without a file for its answer gets one made fresh by the host, as before.
    std::uint64_t answer_loan = 0;
    if (Result<ReusedMemfds::Lent> room = state().answer_files.lend_room(); room) {
        request.answer_file = std::move(room.value().fd);
        answer_loan = room.value().loan;
    }

    GUnixFDList* fds = g_unix_fd_list_new();
    GVariant* parameters = host_call_request_parameters(request, fds);
    WebKitUserMessage* message = webkit_user_message_new_with_fd_list(kHostCallMessageName, parameters, fds);
    g_object_unref(fds);
    auto* pending = new PendingCall{binding->page_id, binding->document, settle_function, loan, answer_loan};
    g_object_ref(settle_function);
    webkit_web_page_send_message_to_view(page, message, nullptr, on_reply, pending);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer)
{
    if (!webkit_frame_is_main_frame(frame))
        return;
    guint64 page_id = webkit_web_page_get_id(page);
    guint64 document = ++state().document_counts[page_id];
    // Only the page's own documents: a top document of any other origin gets nothing.
    if (origin_of_uri(webkit_frame_get_uri(frame)) != state().page_origin)
        return;

    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    g_object_ref(frame);
    auto* binding = new DocumentBinding{page_id, document, frame};
    JSCValue* function = jsc_value_new_function_variadic(
        context, std::string(kHostCallFunction).c_str(), G_CALLBACK(host_call), binding,
        [](gpointer data) {
            auto* owned = static_cast<DocumentBinding*>(data);
            g_object_unref(owned->frame);
            delete owned;
        },
        G_TYPE_NONE);
    JSCValue* global = jsc_context_get_global_object(context);
    // Configurable, so that the bridge script can take it off the global object again.
    jsc_value_object_define_property_data(global, std::string(kHostCallFunction).c_str(),
                                          JSC_VALUE_PROPERTY_CONFIGURABLE, function);
    g_object_unref(global);
    g_object_unref(function);
    g_object_unref(context);
}

void on_page_gone(gpointer page_id, GObject*)
{
    state().document_counts.erase(GPOINTER_TO_SIZE(page_id));
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer)
{
    g_object_weak_ref(G_OBJECT(page), on_page_gone, GSIZE_TO_POINTER(webkit_web_page_get_id(page)));
}

}

// Called by the web process as it starts, with the host's (invoke key, page origin).
extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                              const GVariant* user_data)
{
    auto* settings = const_cast<GVariant*>(user_data);
    if (!settings || !g_variant_is_of_type(settings, G_VARIANT_TYPE("(ss)")))
        return;
    const char* key = nullptr;
    const char* origin = nullptr;
    g_variant_get(settings, "(&s&s)", &key, &origin);
    state().extension = extension;
    state().invoke_key = key;
    state().page_origin = origin;
    g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                     nullptr);
}
