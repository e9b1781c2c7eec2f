#pragma once

#include <functional>

#include "platform/dialog_layer.h"

typedef struct _GtkWidget GtkWidget;

namespace qvx {

// The native dialogs over GTK: GtkFileChooserNative for open and save, GtkMessageDialog for
// messages and questions. Each is modal to the owner window and shown without a nested main
// loop, so the page keeps running; the answer comes from the dialog's "response".
class GtkDialogLayer final : public DialogLayer {
public:
    // `owner` gives the window the dialogs are modal to, or null once it is gone.
    explicit GtkDialogLayer(std::function<GtkWidget*()> owner);

    void show_file_dialog(FileDialogRequest request,
                          std::function<void(std::optional<std::vector<std::string>>)> done) override;
    void show_message(MessageDialogRequest request, std::function<void(std::string)> done) override;

    // A message box with no window to belong to, for a start that stops before it has one:
    // shown at once, and waits, in a loop of its own, until it is closed.
    static void show_message_alone(const MessageDialogRequest& request);

private:
    std::function<GtkWidget*()> m_owner;
};

// A GTK glob that matches a "*.ext" pattern in any letter case, as the file dialogs of the
// desktop this program was first written for do: "*.db" becomes "*.[dD][bB]".
std::string case_insensitive_glob(const std::string& pattern);

}
