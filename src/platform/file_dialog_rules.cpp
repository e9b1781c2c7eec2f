/*
 * Holds the plain rules behind the native file dialogs: turning filters into type entries, adding
 * a default extension to a saved name, deciding whether a changed name needs its own overwrite
 * question, and splitting a default path into a folder and a name. Only overwrite_question and
 * plan_default_path look at the file system.
 */
#include "platform/file_dialog_rules.h"

#include <system_error>

namespace qvx {
namespace fs = std::filesystem;

std::string FileTypeEntry::joined_patterns() const
{
    std::string joined;
    for (const std::string& pattern : patterns) {
        // Separators go only between patterns: {"*.db","*.sqlite"} gives "*.db;*.sqlite", and no
        // patterns give an empty string.
        if (!joined.empty())
            joined += ';';
        joined += pattern;
    }
    return joined;
}

std::vector<FileTypeEntry> file_type_entries(const std::vector<FileFilter>& filters)
{
    if (filters.empty())
        return {{"All Files", {"*.*"}}};
    std::vector<FileTypeEntry> entries;
    for (const FileFilter& filter : filters) {
        // A filter with no extensions still gets an entry, one with no patterns.
        FileTypeEntry entry{filter.name, {}};
        for (const std::string& extension : filter.extensions)
            entry.patterns.push_back("*." + extension);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<std::string> default_extension(const std::vector<FileFilter>& filters)
{
    if (filters.empty() || filters.front().extensions.empty())
        return std::nullopt;
    const std::string& extension = filters.front().extensions.front();
    // A wildcard names no extension that a file could be given.
    if (extension.empty() || extension.find_first_of("*?") != std::string::npos)
        return std::nullopt;
    return extension;
}

std::string with_default_extension(const std::string& path, const std::vector<FileFilter>& filters)
{
    std::optional<std::string> extension = default_extension(filters);
    if (!extension)
        return path;
    // Only "/" separates here. With extension db, "/home/u/mybackup" becomes
    // "/home/u/mybackup.db", "report." becomes "report.db" and ".bashrc" becomes ".bashrc.db",
    // while "a.txt" and a path ending in "/" stay as they are.
    std::size_t slash = path.find_last_of('/');
    std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.empty())
        return path;
    // A leading dot starts a hidden name, not an extension; a trailing dot is an empty one.
    std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0 && dot + 1 < name.size())
        return path;
    if (name.back() == '.')
        return path + *extension;
    return path + "." + *extension;
}

std::optional<MessageDialogRequest> overwrite_question(const std::string& chosen, const std::string& answered,
                                                       const std::string& title)
{
    if (answered == chosen)
        return std::nullopt;
    fs::path path(answered);
    std::error_code error;
    // Anything under that name would be replaced, also a link that leads nowhere yet.
    if (!fs::exists(fs::symlink_status(path, error)))
        return std::nullopt;
    MessageDialogRequest question;
    question.title = title;
    question.level = MessageDialogRequest::Level::Warning;
    question.message = "A file named “" + path.filename().string() + "” already exists.  Do you want to replace it?\n\n" +
                       "The file already exists in “" + path.parent_path().filename().string() +
                       "”.  Replacing it will overwrite its contents.";
    // Cancel first: it is the default, so a hurried Return keeps the file.
    question.buttons = {{"Cancel", "Cancel"}, {"Replace", "Replace"}};
    return question;
}

DefaultPathPlan plan_default_path(const std::string& default_path)
{
    DefaultPathPlan plan;
    if (default_path.empty())
        return plan;
    fs::path path(default_path);
    std::error_code error;
    // A path that cannot be checked counts as no folder. "/home/u/notes.txt" gives the folder
    // "/home/u" and the name "notes.txt", while a bare "notes.txt" gives only the name.
    if (fs::is_directory(path, error)) {
        plan.folder = path;
        return plan;
    }
    std::string name = path.filename().string();
    if (!name.empty())
        plan.name = name;
    fs::path parent = path.parent_path();
    if (!parent.empty())
        plan.folder = parent;
    return plan;
}

}
