#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qvx {

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;  // without the dot
};

struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    std::string title;
    std::vector<FileFilter> filters;
    std::string default_path;
    bool multiple = false;
    bool directory = false;
};

struct MessageDialogRequest {
    enum class Level { Info, Warning, Error };
    std::string title;
    std::string message;
    Level level = Level::Info;
    // The buttons in display order, each with the answer it gives ("Ok", "Cancel", "Yes",
    // "No" or a custom label) and the text on it.
    struct Button {
        std::string answer;
        std::string label;
    };
    std::vector<Button> buttons;
};

// The native dialogs, modal to the window "main". Requests are made on the main thread; the
// dialog is shown without blocking the main loop and `done` is called once, on the main
// thread, when it is answered.
class DialogLayer {
public:
    virtual ~DialogLayer() = default;

    // Answers the chosen paths, or nothing when the dialog was cancelled or cannot be shown.
    virtual void show_file_dialog(FileDialogRequest request,
                                  std::function<void(std::optional<std::vector<std::string>>)> done) = 0;

    // Answers the pressed button's answer; "Cancel" for the close box, Escape, or a dialog
    // that cannot be shown.
    virtual void show_message(MessageDialogRequest request, std::function<void(std::string)> done) = 0;
};

}
