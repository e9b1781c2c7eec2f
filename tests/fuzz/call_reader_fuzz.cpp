// Feeds the bridge's call reader requests written like HTTP: a "METHOD URI" line, header lines
// "name: value" up to an empty line, then the body. Behind it stands the real dispatcher with
// the repository's permission set and services that echo what reaches them.

#include <algorithm>
#include <cctype>
#include <memory>

#include "bridge/dispatcher.h"
#include "bridge/endpoints.h"
#include "fuzz_support.h"

namespace qvx {
namespace {

constexpr std::string_view kRightKey = "fuzz-invoke-key";

struct Seen {
    int services_reached = 0;
    bool key_reached_service = false;
};

// Answers every command of its group with the arguments it received, so that whatever the
// reader made of the body is written back out.
class EchoService final : public HostService {
public:
    EchoService(std::string name, Seen& seen) : m_name(std::move(name)), m_seen(seen) {}
    std::string_view name() const override { return m_name; }
    bool handle_command(std::string_view command, HostCall call, Responder responder) override
    {
        ++m_seen.services_reached;
        if (call.headers.contains(std::string(kInvokeKeyHeader)))
            m_seen.key_reached_service = true;
        if (command == "unknown")
            return false;
        if (const Bytes* bytes = std::get_if<Bytes>(&call.arguments))
            responder.resolve_bytes(*bytes);
        else
            responder.resolve(call.json_arguments());
        return true;
    }

private:
    std::string m_name;
    Seen& m_seen;
};

struct Bench {
    Seen seen;
    CommandPermissionTable table =
        CommandPermissionTable::from_json(fuzz::source_file("config/permissions.json")).value();
    ServiceList services;
    CommandDispatcher dispatcher{table, services, std::string(kRightKey), std::string(kPageOrigin)};

    Bench()
    {
        for (const char* group : {"sql", "fs", "dialog"})
            services.register_service(std::make_unique<EchoService>(group, seen));
    }
};

std::string lower_case(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The request as the platform layer hands it over: header names in lower case.
SchemeRequest read_request(std::string_view text)
{
    SchemeRequest request;
    std::string_view first = fuzz::take_line(text);
    std::size_t space = first.find(' ');
    request.method = std::string(first.substr(0, space));
    request.uri = space == std::string_view::npos ? std::string() : std::string(first.substr(space + 1));
    while (!text.empty()) {
        std::string_view line = fuzz::take_line(text);
        if (line.empty())
            break;
        std::size_t colon = line.find(':');
        std::string_view value = colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
        if (value.starts_with(' '))
            value.remove_prefix(1);
        request.headers[lower_case(line.substr(0, colon))] = std::string(value);
    }
    request.body.assign(text.begin(), text.end());
    return request;
}

}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qvx;
    static Bench* bench = new Bench;
    bench->seen = {};

    SchemeRequest request = read_request(fuzz::as_text(data, size));
    auto key = request.headers.find(std::string(kInvokeKeyHeader));
    bool right_key = key != request.headers.end() && key->second == kRightKey;

    // Every other input's body waits where the platform would keep it, behind its reader: it
    // may be read only once the call is admitted, and never asked for more than the bound.
    int body_reads = 0;
    if (size % 2 == 1) {
        request.read_body = [&body_reads, body = std::move(request.body)](std::size_t limit) -> Result<Bytes> {
            ++body_reads;
            fuzz::expect(limit == kLargestCallBody, "a body is read to the bound");
            return body;
        };
        request.body.clear();
    }

    int replies = 0;
    SchemeResponse response;
    serve_command_request(std::move(request), [&](SchemeResponse answer) {
        ++replies;
        response = std::move(answer);
    }, bench->dispatcher);

    fuzz::expect(replies <= 1, "a call is answered at most once");
    fuzz::expect(!right_key || replies == 1, "a call with the right key is answered");
    fuzz::expect(!bench->seen.key_reached_service, "the invoke key never reaches a service");
    fuzz::expect(bench->seen.services_reached == 0 || right_key, "only a call with the right key reaches a service");
    fuzz::expect(body_reads <= 1, "a body is read at most once");
    fuzz::expect(body_reads == 0 || right_key, "no body of a call with a wrong key is read");
    if (replies == 0)
        return 0;
    const std::string text(response.body.begin(), response.body.end());
    bool refused = response.status == 500 && text.ends_with(" not allowed by ACL\"");
    fuzz::expect(!refused || body_reads == 0, "no body of a call the permission set refuses is read");

    fuzz::expect(response.status == 200 || response.status == 500, "an answer is a success or a failure");
    fuzz::expect(response.status == 500 || bench->seen.services_reached == 1, "only a service answers with success");
    if (response.content_type == "application/json") {
        bool readable = !Json::parse(response.body.begin(), response.body.end(), nullptr, false).is_discarded();
        fuzz::expect(readable, "a JSON answer is valid JSON");
    } else {
        fuzz::expect(response.content_type == "application/octet-stream", "an answer is JSON or raw bytes");
    }
    return 0;
}
