// Feeds the host's reader of host-call messages what a web process that runs hostile code could
// send in their place: the first byte picks the form the bytes claim to be (a call, an answer,
// or a form of another shape), the rest is taken as that form's serialised data, untrusted, as
// the engine hands a message over. One sealed memory file rides in the descriptor list, so that
// indexes into it and sizes that lie about it are reached too.

#include <gio/gunixfdlist.h>

#include "fuzz_support.h"
#include "platform/gtk/host_call_wire.h"

namespace qvx {
namespace {

const char* const kForms[] = {"(sssba(ss)ayhth)", "(buayhtb)", "(sssbaayht)", "v"};

GUnixFDList* descriptor_list()
{
    static const UniqueFd memfd = [] {
        static const char body[] = "0123456789";
        return std::move(make_sealed_memfd(body, 10).value());
    }();
    GUnixFDList* fds = g_unix_fd_list_new();
    g_unix_fd_list_append(fds, memfd.get(), nullptr);
    return fds;
}

void expect_consistent(const WireBody& body)
{
    fuzz::expect(body.in_memfd() || body.inline_bytes.size() == body.size, "an inline body of the size it names");
    if (body.in_memfd()) {
        Result<Bytes> bytes = body.read(std::size_t(body.size));
        fuzz::expect(bytes && bytes.value().size() == body.size, "a memory file of the size it names");
    }
}

}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qvx;
    if (size == 0)
        return 0;
    const char* form = kForms[data[0] % std::size(kForms)];
    GVariant* parameters = g_variant_ref_sink(
        g_variant_new_from_data(G_VARIANT_TYPE(form), data + 1, size - 1, FALSE, nullptr, nullptr));
    GUnixFDList* fds = descriptor_list();
    if (Result<HostCallRequestWire> call = read_host_call_request(parameters, fds))
        expect_consistent(call.value().body);
    if (Result<HostCallAnswerWire> answer = read_host_call_answer(parameters, fds))
        expect_consistent(answer.value().body);
    g_object_unref(fds);
    g_variant_unref(parameters);
    return 0;
}
