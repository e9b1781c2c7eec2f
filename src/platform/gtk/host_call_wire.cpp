/*
 * Converts host calls and their answers to and from a message's GVariant tuple plus a Unix
 * descriptor list. A body travels either inline as a byte array or in a memory file whose
 * descriptor is appended to the list; the tuple then carries that descriptor's index (-1 for
 * inline) and the body's declared size. The writers build these tuples from the wire structs. The
 * readers first check the exact type and normal form, then unpack the fields and check each body
 * against its declared size and its memory-file rule.
 */
#include "platform/gtk/host_call_wire.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>

#include <unistd.h>

#include "platform/host_call_transport.h"

namespace qvx {
namespace {

// Request: command address, origin, invoke key, raw-bytes flag, header pairs, inline bytes, body
// descriptor index, body size, answer-file descriptor index. Answer: ok, kind, inline bytes,
// descriptor index, size, in-answer-file flag.
constexpr char kRequestFormat[] = "(sssba(ss)ayhth)";
constexpr char kAnswerFormat[] = "(buayhtb)";

GVariant* inline_bytes(const Bytes& bytes)
{
    // The bytes are copied into a new floating value, which the "@ay" of the writers below
    // consumes.
    return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1);
}

// The body's descriptor index in `fds`, or -1 for an inline body.
gint32 append_memfd(const WireBody& body, GUnixFDList* fds)
{
    if (!body.in_memfd())
        return -1;
    // The list keeps a duplicate, so the body stays the owner of its own descriptor.
    return g_unix_fd_list_append(fds, body.memfd.get(), nullptr);
}

// What a body's memory file may be: a call's may be a reused one, which its reader copies; an
// answer's is always sealed, since the extension reads an answer's text in place.
enum class MemfdRule { SealedOrReused, Sealed };

Result<WireBody> read_body(GVariant* bytes, gint32 fd_index, guint64 size, GUnixFDList* fds, MemfdRule rule)
{
    gsize length = 0;
    // The pointer borrows from `bytes`, so the copy below must happen before the caller
    // unreferences it.
    const auto* data = static_cast<const std::uint8_t*>(g_variant_get_fixed_array(bytes, &length, 1));
    WireBody body;
    body.size = size;
    if (fd_index < 0) {
        // A tuple naming size 10 but holding 8 inline bytes is refused here.
        if (length != size)
            return Error{"the message's inline body holds " + std::to_string(length) + " bytes, not the " +
                         std::to_string(size) + " it names"};
        body.inline_bytes.assign(data, data + length);
        return body;
    }
    // A body lives in one place only: with a descriptor index, the inline array must be empty.
    if (length != 0)
        return Error{"the message carries a body both inline and in a memory file"};
    // Negative indexes were sent down the inline path above, so only the upper bound is left to
    // check.
    if (!fds || fd_index >= g_unix_fd_list_get_length(fds))
        return Error{"the message names a memory file it does not carry"};
    GError* error = nullptr;
    // The list hands out a duplicate descriptor, which the body then owns through UniqueFd.
    int fd = g_unix_fd_list_get(fds, fd_index, &error);
    if (fd < 0) {
        std::string why = error ? error->message : "unknown";
        g_clear_error(&error);
        return Error{"the message's memory file cannot be taken: " + why};
    }
    body.memfd = UniqueFd(fd);
    if (rule == MemfdRule::Sealed) {
        QVX_TRY(check_sealed_memfd(fd, size));
    } else {
        QVX_TRY(check_call_memfd(fd, size));
    }
    return body;
}

// The call's answer file at `fd_index` of `fds`, or none for -1.
Result<UniqueFd> read_answer_file(gint32 fd_index, GUnixFDList* fds)
{
    // -1 means the call brought no answer file, which is not an error.
    if (fd_index < 0)
        return UniqueFd();
    if (!fds || fd_index >= g_unix_fd_list_get_length(fds))
        return Error{"the message names an answer file it does not carry"};
    GError* error = nullptr;
    UniqueFd fd(g_unix_fd_list_get(fds, fd_index, &error));
    if (!fd.valid()) {
        std::string why = error ? error->message : "unknown";
        g_clear_error(&error);
        return Error{"the message's answer file cannot be taken: " + why};
    }
    // An answer file must be a memory file that its sender reuses; a sealed one is refused.
    Result<bool> reused = check_call_memfd(fd.get(), 0);
    if (!reused || !reused.value())
        return Error{"the call's answer file is not a memory file its sender reuses"};
    return fd;
}

// Of the form, and in the one normal serialised form GVariant writes. The web process's bytes
// are untrusted: GLib's readers can trip their own checks on a value in another serialised
// form and end the process, and our side never writes one.
bool has_form(GVariant* parameters, const char* format)
{
    return parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE(format)) &&
           g_variant_is_normal_form(parameters);
}

}

Result<WireBody> WireBody::holding(const void* data, std::size_t size)
{
    WireBody body;
    body.size = size;
    // A body at exactly kInlineBodyLimit still goes inline; one byte more goes into a sealed
    // memory file.
    if (size <= kInlineBodyLimit) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        body.inline_bytes.assign(bytes, bytes + size);
        return body;
    }
    QVX_TRY_ASSIGN(body.memfd, make_sealed_memfd(data, size));
    return body;
}

Result<Bytes> WireBody::read(std::size_t limit) const
{
    // The declared size is checked against the limit before anything is read, so an oversized
    // memory file is refused unread.
    if (size > limit)
        return Error{too_long_body_text(limit)};
    if (!in_memfd())
        return inline_bytes;
    return read_call_memfd(memfd.get(), size, limit);
}

GVariant* host_call_request_parameters(const HostCallRequestWire& request, GUnixFDList* fds)
{
    GVariantBuilder headers;
    g_variant_builder_init(&headers, G_VARIANT_TYPE("a(ss)"));
    for (const auto& [name, value] : request.headers)
        g_variant_builder_add(&headers, "(ss)", name.c_str(), value.c_str());
    gint32 fd_index = append_memfd(request.body, fds);
    // The answer file is appended after the body's descriptor, so when both are sent its index is
    // the higher one.
    gint32 answer_index = request.answer_file.valid() ? g_unix_fd_list_append(fds, request.answer_file.get(), nullptr) : -1;
    return g_variant_new("(sssb@a(ss)@ayhth)", request.command_address.c_str(), request.origin.c_str(),
                         request.invoke_key.c_str(), gboolean(request.raw_bytes), g_variant_builder_end(&headers),
                         inline_bytes(request.body.inline_bytes), fd_index, guint64(request.body.size), answer_index);
}

GVariant* host_call_answer_parameters(const HostCallAnswerWire& answer, GUnixFDList* fds)
{
    gint32 fd_index = append_memfd(answer.body, fds);
    // The in-answer-file flag is only set when the body really is in a memory file; an inline body
    // never claims it.
    return g_variant_new("(bu@ayhtb)", gboolean(answer.ok), guint32(answer.kind), inline_bytes(answer.body.inline_bytes),
                         fd_index, guint64(answer.body.size), gboolean(answer.in_answer_file && answer.body.in_memfd()));
}

Result<HostCallRequestWire> read_host_call_request(GVariant* parameters, GUnixFDList* fds)
{
    if (!has_form(parameters, kRequestFormat))
        return Error{"the host call's message is not of the host call's form"};
    const char* command = nullptr;
    const char* origin = nullptr;
    const char* key = nullptr;
    gboolean raw_bytes = FALSE;
    GVariant* headers = nullptr;
    GVariant* bytes = nullptr;
    gint32 fd_index = -1;
    guint64 size = 0;
    gint32 answer_index = -1;
    // The strings borrow from `parameters` and are copied into the request below; `headers` and
    // `bytes` are new references released after the body is read.
    g_variant_get(parameters, "(&s&s&sb@a(ss)@ayhth)", &command, &origin, &key, &raw_bytes, &headers, &bytes,
                  &fd_index, &size, &answer_index);

    HostCallRequestWire request;
    request.command_address = command;
    request.origin = origin;
    request.invoke_key = key;
    request.raw_bytes = raw_bytes;
    GVariantIter iter;
    g_variant_iter_init(&iter, headers);
    const char* name = nullptr;
    const char* value = nullptr;
    while (g_variant_iter_next(&iter, "(&s&s)", &name, &value))
        request.headers.emplace_back(name, value);
    Result<WireBody> body = read_body(bytes, fd_index, size, fds, MemfdRule::SealedOrReused);
    // Released only after read_body, whose inline copy reads from `bytes`.
    g_variant_unref(headers);
    g_variant_unref(bytes);
    if (!body)
        return body.failure();
    request.body = std::move(body).value();
    QVX_TRY_ASSIGN(request.answer_file, read_answer_file(answer_index, fds));
    return request;
}

Result<HostCallAnswerWire> read_host_call_answer(GVariant* parameters, GUnixFDList* fds)
{
    if (!has_form(parameters, kAnswerFormat))
        return Error{"the host's answer is not of the answer's form"};
    gboolean ok = FALSE;
    guint32 kind = 0;
    GVariant* bytes = nullptr;
    gint32 fd_index = -1;
    guint64 size = 0;
    gboolean in_answer_file = FALSE;
    g_variant_get(parameters, "(bu@ayhtb)", &ok, &kind, &bytes, &fd_index, &size, &in_answer_file);
    Result<WireBody> body =
        read_body(bytes, fd_index, size, fds, in_answer_file ? MemfdRule::SealedOrReused : MemfdRule::Sealed);
    g_variant_unref(bytes);
    if (!body)
        return body.failure();
    // AnswerKind::Text is the highest accepted value, so the number is checked before the cast
    // makes it an enum.
    if (kind > std::uint32_t(AnswerKind::Text))
        return Error{"the host's answer is of an unknown kind"};
    HostCallAnswerWire answer;
    answer.ok = ok;
    answer.kind = AnswerKind(kind);
    answer.body = std::move(body).value();
    answer.in_answer_file = in_answer_file;
    return answer;
}

}
