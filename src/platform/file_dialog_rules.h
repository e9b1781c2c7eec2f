#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialog_layer.h"

namespace qvx {

// One entry of a file dialog's type list: the name shown and the patterns it matches.
struct FileTypeEntry {
    std::string name;
    std::vector<std::string> patterns;  // "*.db"

    // The patterns in the form of a Windows filter spec, "*.db;*.sqlite".
    std::string joined_patterns() const;
};

// Each filter becomes one entry with "*." + extension patterns; without filters the list has
// the one entry "All Files" matching everything.
std::vector<FileTypeEntry> file_type_entries(const std::vector<FileFilter>& filters);

// The extension a typed name without one receives: the first extension of the first filter.
std::optional<std::string> default_extension(const std::vector<FileFilter>& filters);

// Adds the default extension to a chosen path whose file name has none, as the save dialog of
// the desktop this program was first written for does ("mybackup" becomes "mybackup.db").
std::string with_default_extension(const std::string& path, const std::vector<FileFilter>& filters);

// The question to ask before a save answer replaces a file that nobody was asked about: the
// dialog asked about the name as the user gave it, so when the default extension turns it into
// the name of another existing file, that one still needs the same question, in the words of
// GTK's own chooser. Nothing when `answered` is the name the dialog already judged or names no
// file yet. The buttons answer "Cancel" and "Replace".
std::optional<MessageDialogRequest> overwrite_question(const std::string& chosen, const std::string& answered,
                                                       const std::string& title);

// Where a dialog opens and which name it offers, from its default path: an existing folder is
// opened; otherwise the last part is offered as the name, in its parent when it has one.
struct DefaultPathPlan {
    std::optional<std::filesystem::path> folder;
    std::optional<std::string> name;
};
DefaultPathPlan plan_default_path(const std::string& default_path);

}
