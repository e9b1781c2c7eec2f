// Hands the dispatcher calls made of three lines (command key, caller origin, invoke key)
// and JSON arguments, with the repository's permission set, and checks that only calls the
// set grants reach a service, each answered once.

#include <algorithm>
#include <memory>

#include "bridge/dispatcher.h"
#include "bridge/endpoints.h"
#include "fuzz_support.h"

namespace qvx {
namespace {

// The invoke key the dispatcher is built with; a call counts as rightly keyed only when its third
// input line equals this text exactly.
constexpr std::string_view kRightKey = "fuzz-invoke-key";

struct Reached {
    std::string group;
    std::string command;
    HostCall call;
};

// Takes the commands the real services have, and records every call that reaches it.
class RecordingService final : public HostService {
public:
    RecordingService(std::string name, std::vector<std::string_view> commands, std::vector<Reached>& log)
        : m_name(std::move(name)), m_commands(std::move(commands)), m_log(log)
    {
    }
    std::string_view name() const override { return m_name; }
    // Logs the call before looking at the command, so a command outside the list is still recorded
    // as reaching the service; such a command is declined with false, and a listed one is resolved
    // with null.
    bool handle_command(std::string_view command, HostCall call, Responder responder) override
    {
        m_log.push_back({m_name, std::string(command), std::move(call)});
        if (std::find(m_commands.begin(), m_commands.end(), command) == m_commands.end())
            return false;
        responder.resolve(nullptr);
        return true;
    }

private:
    std::string m_name;
    std::vector<std::string_view> m_commands;
    std::vector<Reached>& m_log;
};

// Built once per process and reused by every input; the permission set is read from the
// repository's configuration, and `.value()` gives no fallback if that file fails to load.
struct Bench {
    std::vector<Reached> log;
    CommandPermissionTable table =
        CommandPermissionTable::from_json(fuzz::source_file("config/permissions.json")).value();
    ServiceList services;
    CommandDispatcher dispatcher{table, services, std::string(kRightKey), std::string(kPageOrigin)};

    Bench()
    {
        services.register_service(std::make_unique<RecordingService>(
            "sql", std::vector<std::string_view>{"load", "select", "execute", "close"}, log));
        services.register_service(std::make_unique<RecordingService>(
            "fs", std::vector<std::string_view>{"read_file", "write_file"}, log));
        services.register_service(std::make_unique<RecordingService>(
            "dialog", std::vector<std::string_view>{"open", "save", "message"}, log));
    }
};

// The only failure texts a rightly keyed call may carry: "Command … not allowed by ACL", "Command
// … not found" and "plugin … not found".
bool is_refusal_text(const std::string& text)
{
    return (text.starts_with("Command ") && (text.ends_with(" not allowed by ACL") || text.ends_with(" not found"))) ||
           (text.starts_with("plugin ") && text.ends_with(" not found"));
}

}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qvx;
    static Bench* bench = new Bench;
    // The log outlives each input, so it is emptied first or earlier calls would count against
    // this one.
    bench->log.clear();

    std::string_view rest = fuzz::as_text(data, size);
    HostCall call;
    call.command_key = std::string(fuzz::take_line(rest));
    call.origin = std::string(fuzz::take_line(rest));
    std::string invoke_key(fuzz::take_line(rest));
    // Input splits as command key, origin and invoke key lines, then JSON; for example
    // "plugin:sql|select", the origin, "fuzz-invoke-key", "{}". Text that does not parse becomes
    // an empty object, so every input still reaches the dispatcher.
    Json arguments = Json::parse(rest.begin(), rest.end(), nullptr, false);
    call.arguments = arguments.is_discarded() ? Json::object() : std::move(arguments);

    // What the permission set says of this call, asked on its own.
    CallerOrigin origin = call.origin == kPageOrigin ? CallerOrigin::page() : CallerOrigin::remote(call.origin);
    auto grants = bench->table.check_command_access(call.command_key, kMainLabel, kMainLabel, origin);
    // Copied because the call is moved into the dispatcher below.
    std::string command_key = call.command_key;

    int answers = 0;
    Answer answer;
    bench->dispatcher.dispatch_host_call(std::move(call), invoke_key, Responder([&](Answer given) {
        ++answers;
        answer = std::move(given);
    }));

    // A wrong key must end the call silently: no answer at all and no logged service call.
    if (invoke_key != kRightKey) {
        fuzz::expect(answers == 0 && bench->log.empty(), "a call with a wrong key is dropped before any service");
        return 0;
    }
    fuzz::expect(answers == 1, "a call with the right key is answered once");
    fuzz::expect(bench->log.size() <= 1, "a call reaches at most one service");
    if (!bench->log.empty()) {
        const Reached& reached = bench->log.front();
        fuzz::expect(grants.has_value(), "only a granted call reaches a service");
        // The key names group and command as "plugin:sql|select", which must match the service and
        // command that were reached.
        fuzz::expect(command_key == "plugin:" + reached.group + "|" + reached.command,
                     "the call reaches the service its key names, with the command its key names");
        fuzz::expect(reached.call.call_scope.allow == bench->table.call_scope(*grants).allow &&
                         reached.call.call_scope.deny == bench->table.call_scope(*grants).deny,
                     "the service sees the path scope of the call's grants");
    }
    if (answer.ok) {
        fuzz::expect(!bench->log.empty(), "only a service answers with success");
    } else {
        // A failure must carry its text as a JSON string, not bytes.
        const Json* text = std::get_if<Json>(&answer.value);
        fuzz::expect(text && text->is_string() && is_refusal_text(text->get<std::string>()),
                     "a refusal carries one of the dispatcher's texts");
    }
    return 0;
}
