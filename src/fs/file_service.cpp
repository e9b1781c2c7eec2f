/*
 * Handles the two file commands, "read_file" and "write_file", and posts each one's work to the
 * task runtime so the caller is not held up. Both follow the same path: read the path text,
 * resolve it against an optional base folder, pass it through allowed_target, then hand the
 * checked file to read_whole_file or write_whole_file. Every failure rejects the responder with
 * the error's text. Read takes its path and options from the JSON arguments; write takes them from
 * the "path" and "options" headers, because its arguments carry the bytes.
 */
#include "fs/file_service.h"

#include "fs/file_options.h"
#include "fs/file_path_argument.h"
#include "shell/command_arguments.h"
#include "shell/task_runtime.h"

namespace qvx {

FileService::FileService(std::shared_ptr<RuntimeAllowedPaths> allowed, AppFolders folders, PathScope global_scope,
                         TaskRuntime& runtime, std::shared_ptr<UnfinishedWrites> unfinished)
    : m_allowed(std::move(allowed))
    , m_folders(std::move(folders))
    , m_global_scope(std::move(global_scope))
    , m_runtime(runtime)
    , m_unfinished(std::move(unfinished))
{
}

bool FileService::handle_command(std::string_view command, HostCall call, Responder responder)
{
    // Any command other than these two answers false and is left unhandled here.
    if (command == "read_file") {
        read_file(std::move(call), std::move(responder));
        return true;
    }
    if (command == "write_file") {
        write_file(std::move(call), std::move(responder));
        return true;
    }
    return false;
}

Result<CheckedFile> FileService::allowed_target(const std::filesystem::path& path, std::optional<std::int64_t> base_dir,
                                                const PathScope& call_scope, PathUse use) const
{
    // Resolving comes before the check, so the whole target is what gets judged. For example,
    // "notes.txt" with baseDir 14 becomes app_data/notes.txt, while an absolute path ignores
    // baseDir. A base number the page may not use fails here.
    QVX_TRY_ASSIGN(const std::filesystem::path target, resolve_file_path(path, base_dir, m_folders));
    PathVariables variables = m_folders.path_variables();
    std::optional<std::filesystem::path> checked;
    // The check runs inside m_allowed->check, which supplies the picked paths. The lambda keeps
    // the path that check_path_access answers so it can be returned after the call.
    m_allowed->check([&](const std::vector<std::filesystem::path>& picked) {
        checked = check_path_access(target, call_scope, m_global_scope, picked, variables, use);
        return checked.has_value();
    });
    if (!checked)
        return Error{"forbidden path: " + target.string()};
    // Both the resolved target and the path the check answered are kept, since the open goes by
    // the checked one.
    return CheckedFile{target, std::move(*checked)};
}

void FileService::read_file(HostCall call, Responder responder)
{
    // The responder is captured by copy because it is also passed to post itself.
    m_runtime.post(responder, [this, call = std::move(call), responder] {
        CommandArguments arguments(call.json_arguments(), "read_file");
        const Json* path_argument = arguments.member("path");
        if (!path_argument || !path_argument->is_string())
            return responder.reject(arguments.refusal("path", "the path must be a text").message);
        Result<std::filesystem::path> path = parse_file_path_argument(path_argument->get<std::string>());
        if (!path)
            return responder.reject(path.error());
        Result<ReadOptions> options = parse_read_options(arguments.member("options"));
        if (!options)
            return responder.reject(options.error());

        Result<CheckedFile> target = allowed_target(path.value(), options.value().base_dir, call.call_scope, PathUse::Read);
        if (!target)
            return responder.reject(target.error());
        Result<Bytes> bytes = read_whole_file(target.value());
        if (!bytes)
            return responder.reject(bytes.error());
        responder.resolve_bytes(std::move(bytes).value());
    });
}

void FileService::write_file(HostCall call, Responder responder)
{
    m_runtime.post(responder, [this, call = std::move(call), responder]() mutable {
        // The path arrives percent-encoded in a header and must decode to valid UTF-8 before it is
        // parsed.
        auto header = call.headers.find("path");
        if (header == call.headers.end())
            return responder.reject("missing file path");
        Result<std::string> decoded = percent_decode_utf8(header->second);
        if (!decoded)
            return responder.reject(decoded.error());
        Result<std::filesystem::path> path = parse_file_path_argument(decoded.value());
        if (!path)
            return responder.reject(path.error());

        auto options_header = call.headers.find("options");
        // If the options header is missing or malformed, the defaults apply: the file is created
        // if absent and all of its content is replaced.
        WriteOptions options = parse_write_options(
            options_header == call.headers.end() ? std::nullopt : std::optional(options_header->second));

        // The body is checked before the file is opened, so a call the page did not mean
        // cannot create or empty anything.
        Result<Bytes> bytes = write_body(std::move(call.arguments));
        if (!bytes)
            return responder.reject(bytes.error());

        // Judged as the name itself: the write replaces what bears the name and follows no link.
        Result<CheckedFile> target = allowed_target(path.value(), options.base_dir, call.call_scope, PathUse::WriteName);
        if (!target)
            return responder.reject(target.error());
        // m_unfinished may be null, in which case the write records no folder.
        Result<void> written = write_whole_file(target.value(), bytes.value(), options, m_unfinished.get());
        if (!written)
            return responder.reject(written.error());
        responder.resolve(nullptr);
    });
}

}
