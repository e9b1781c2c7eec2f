/*
 * Builds GTK file choosers and message dialogs from the platform's request types and reports each
 * answer through a callback. Each asynchronous dialog carries a heap state object under the
 * object-data key "qvx-dialog", with a deleter, so the state is freed together with the dialog.
 * The "response" handler first moves the callback out of that state. It then turns the response
 * into an answer, lets go of the dialog and calls the callback last. Helper functions translate a
 * request into the chooser action, the type filters, the default folder and name, and button
 * labels that answer with responses 1 to n. A separate blocking variant shows a message with no
 * owner window in a loop of its own.
 */
#include "platform/gtk/gtk_dialogs.h"

#include <gtk/gtk.h>

#include "platform/file_dialog_rules.h"

namespace qvx {
namespace {

using FileDone = std::function<void(std::optional<std::vector<std::string>>)>;
using MessageDone = std::function<void(std::string)>;

// Lives as long as the dialog object it is attached to.
struct FileDialogState {
    // Moved into a local by the response handler before the dialog is released, because that
    // release runs the deleter that frees this struct.
    FileDone done;
};

// Buttons are kept in request order, so the response number n maps to buttons[n - 1].
struct MessageDialogState {
    std::vector<MessageDialogRequest::Button> buttons;
    MessageDone done;
};

// Save wins even when `directory` is set; only an open request chooses between folder selection
// and file selection.
GtkFileChooserAction chooser_action(const FileDialogRequest& request)
{
    if (request.kind == FileDialogRequest::Kind::Save)
        return GTK_FILE_CHOOSER_ACTION_SAVE;
    return request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
}

// Adds one GtkFileFilter per entry from file_type_entries, in that order, each with every pattern
// of its entry; for example, "*.db" is added as "*.[dD][bB]".
void add_type_list(GtkFileChooser* chooser, const std::vector<FileFilter>& filters)
{
    for (const FileTypeEntry& entry : file_type_entries(filters)) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, entry.name.c_str());
        for (const std::string& pattern : entry.patterns) {
            // "*.*" means every file there, also those without a dot in their name.
            gtk_file_filter_add_pattern(filter, pattern == "*.*" ? "*" : case_insensitive_glob(pattern).c_str());
        }
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

// A relative or missing folder is not applied at all. A save dialog still gets the suggested name,
// while an open dialog preselects the file only when it has an absolute folder to join the name
// to.
void apply_default_path(GtkFileChooser* chooser, const FileDialogRequest& request)
{
    DefaultPathPlan plan = plan_default_path(request.default_path);
    if (plan.folder && plan.folder->is_absolute())
        gtk_file_chooser_set_current_folder(chooser, plan.folder->c_str());
    if (!plan.name)
        return;
    if (request.kind == FileDialogRequest::Kind::Save) {
        gtk_file_chooser_set_current_name(chooser, plan.name->c_str());
    } else if (plan.folder && plan.folder->is_absolute()) {
        // An open dialog has no name field to fill: it selects the file when it is there.
        gtk_file_chooser_select_filename(chooser, (*plan.folder / *plan.name).c_str());
    }
}

// Each list element is a GLib-allocated string: it is copied into the vector and freed at once,
// and the list itself is freed after the loop. With nothing chosen the vector is empty.
std::vector<std::string> chosen_paths(GtkFileChooser* chooser)
{
    std::vector<std::string> paths;
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    for (GSList* item = names; item; item = item->next) {
        paths.emplace_back(static_cast<char*>(item->data));
        g_free(item->data);
    }
    g_slist_free(names);
    return paths;
}

// Every response but ACCEPT (Cancel, the close box, Escape) gives an empty optional; only an
// accepted dialog reads its chosen paths.
void file_dialog_answered(GtkNativeDialog* dialog, gint response, gpointer)
{
    auto* state = static_cast<FileDialogState*>(g_object_get_data(G_OBJECT(dialog), "qvx-dialog"));
    // Moved out before the release below, because the release frees the state that holds it; the
    // callback therefore runs after the chooser is gone.
    FileDone done = std::move(state->done);
    std::optional<std::vector<std::string>> answer;
    if (response == GTK_RESPONSE_ACCEPT)
        answer = chosen_paths(GTK_FILE_CHOOSER(dialog));
    // The chooser is ours alone; dropping it here frees the state too.
    g_object_unref(dialog);
    if (done)
        done(std::move(answer));
}

// Info, and any level outside the listed cases, falls through to the information icon.
const char* icon_name(MessageDialogRequest::Level level)
{
    switch (level) {
    case MessageDialogRequest::Level::Warning:
        return "dialog-warning";
    case MessageDialogRequest::Level::Error:
        return "dialog-error";
    case MessageDialogRequest::Level::Info:
        break;
    }
    return "dialog-information";
}

// GTK 3 message dialogs no longer draw an icon of their own; the kind of a message is told
// by one, so it is set explicitly.
void show_level_icon(GtkWidget* dialog, MessageDialogRequest::Level level)
{
    // gtk_message_dialog_set_image is deprecated in GTK 3, hence the guards. The new image starts
    // hidden and must be shown explicitly for the dialog to display it.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* image = gtk_image_new_from_icon_name(icon_name(level), GTK_ICON_SIZE_DIALOG);
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(dialog), image);
    gtk_widget_show(image);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

// Same shape as icon_name: Info and any unlisted level give GTK_MESSAGE_INFO.
GtkMessageType message_type(MessageDialogRequest::Level level)
{
    switch (level) {
    case MessageDialogRequest::Level::Warning:
        return GTK_MESSAGE_WARNING;
    case MessageDialogRequest::Level::Error:
        return GTK_MESSAGE_ERROR;
    case MessageDialogRequest::Level::Info:
        break;
    }
    return GTK_MESSAGE_INFO;
}

// GTK reads "_" in a button label as a mnemonic; the standard buttons get theirs, custom
// labels are shown exactly as the page wrote them.
std::string button_label(const MessageDialogRequest::Button& button)
{
    // Only exact pairs get a mnemonic: {answer "Ok", label "OK"} gives "_OK", and {"Yes", "Yes"}
    // gives "_Yes". {"Ok", "Okay"} falls through to the escaping below.
    if (button.answer == "Ok" && button.label == "OK")
        return "_OK";
    if (button.answer == button.label && (button.label == "Cancel" || button.label == "Yes" || button.label == "No"))
        return "_" + button.label;
    // Each underscore is doubled, so that GTK shows it literally: "Save_as" becomes "Save__as",
    // which is displayed as "Save_as" with no mnemonic.
    std::string escaped;
    for (char c : button.label) {
        escaped += c;
        if (c == '_')
            escaped += '_';
    }
    return escaped;
}

void message_answered(GtkDialog* dialog, gint response, gpointer)
{
    // Reads the state attached when the dialog was shown.
    auto* state = static_cast<MessageDialogState*>(g_object_get_data(G_OBJECT(dialog), "qvx-dialog"));
    // Moved out first, because destroying the widget below frees the state through its deleter.
    MessageDone done = std::move(state->done);
    // Button n answers with response n; the close box and Escape give a response of GTK's own.
    std::string answer = "Cancel";
    // With three buttons, response 2 gives buttons[1].answer. A negative GTK response such as the
    // close box's, or 0, keeps "Cancel".
    if (response >= 1 && std::size_t(response) <= state->buttons.size())
        answer = state->buttons[std::size_t(response) - 1].answer;
    // Destroying the widget also frees the state; `answer` was already copied out of it.
    gtk_widget_destroy(GTK_WIDGET(dialog));
    if (done)
        done(std::move(answer));
}

}

// Only ASCII letters are expanded, each into a bracket pair of lower and upper case. Digits, '*',
// '.', and bytes outside ASCII are copied unchanged; for example, "*.Tar2" becomes
// "*.[tT][aA][rR]2".
std::string case_insensitive_glob(const std::string& pattern)
{
    std::string glob;
    for (char c : pattern) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter) {
            glob += c;
            continue;
        }
        char lower = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        char upper = char(lower - 'a' + 'A');
        glob += '[';
        glob += lower;
        glob += upper;
        glob += ']';
    }
    return glob;
}

// `owner` is called each time a dialog is shown rather than stored as a widget, so a window that
// is gone by then yields null.
GtkDialogLayer::GtkDialogLayer(std::function<GtkWidget*()> owner) : m_owner(std::move(owner)) {}

void GtkDialogLayer::show_file_dialog(FileDialogRequest request, FileDone done)
{
    // A missing owner callback counts the same as a missing window.
    GtkWidget* owner = m_owner ? m_owner() : nullptr;
    if (!owner) {
        // Without its window there is nothing to be modal to: as if cancelled.
        done(std::nullopt);
        return;
    }
    bool saving = request.kind == FileDialogRequest::Kind::Save;
    // An empty title falls back to "Save" or "Open", matching the accept button.
    std::string title = !request.title.empty() ? request.title : saving ? "Save" : "Open";
    // The native chooser is not owned by the window. Its initial reference is released in
    // file_dialog_answered.
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        title.c_str(), GTK_WINDOW(owner), chooser_action(request), saving ? "_Save" : "_Open", "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    // Multiple selection applies only to open dialogs; a save always yields at most one path.
    gtk_file_chooser_set_select_multiple(chooser, !saving && request.multiple);
    // Local files only, so every chosen path is a file name on disk.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (saving)
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    // A folder picker gets no type filters.
    if (!request.directory)
        add_type_list(chooser, request.filters);
    apply_default_path(chooser, request);

    // Attached before the response handler is connected and the dialog is shown, because the
    // handler expects to find it under this key.
    g_object_set_data_full(G_OBJECT(dialog), "qvx-dialog", new FileDialogState{std::move(done)},
                           [](gpointer state) { delete static_cast<FileDialogState*>(state); });
    g_signal_connect(dialog, "response", G_CALLBACK(file_dialog_answered), nullptr);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void GtkDialogLayer::show_message(MessageDialogRequest request, MessageDone done)
{
    GtkWidget* owner = m_owner ? m_owner() : nullptr;
    // With no window, the answer is "Cancel", as when the close box is used.
    if (!owner) {
        done("Cancel");
        return;
    }
    // Passing the message through "%s" keeps any '%' in the page's text from being read as a
    // format directive.
    GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(owner),
                                               GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               message_type(request.level), GTK_BUTTONS_NONE, "%s",
                                               request.message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
    show_level_icon(dialog, request.level);
    // Button i answers with response i + 1, keeping 0 and GTK's negative responses apart from the
    // buttons.
    for (std::size_t i = 0; i < request.buttons.size(); ++i)
        gtk_dialog_add_button(GTK_DIALOG(dialog), button_label(request.buttons[i]).c_str(), int(i + 1));
    // Enter activates the first button; with no buttons, only the close box or Escape ends the
    // dialog.
    if (!request.buttons.empty())
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), 1);

    // The buttons move into the state, so message_answered can map a response back to its answer.
    g_object_set_data_full(G_OBJECT(dialog), "qvx-dialog",
                           new MessageDialogState{std::move(request.buttons), std::move(done)},
                           [](gpointer state) { delete static_cast<MessageDialogState*>(state); });
    g_signal_connect(dialog, "response", G_CALLBACK(message_answered), nullptr);
    gtk_widget_show(dialog);
}

void GtkDialogLayer::show_message_alone(const MessageDialogRequest& request)
{
    // No parent: the dialog is centred on the screen instead of over a window.
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, message_type(request.level), GTK_BUTTONS_NONE,
                                               "%s", request.message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    show_level_icon(dialog, request.level);
    for (std::size_t i = 0; i < request.buttons.size(); ++i)
        gtk_dialog_add_button(GTK_DIALOG(dialog), button_label(request.buttons[i]).c_str(), int(i + 1));
    if (!request.buttons.empty())
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), 1);
    // gtk_dialog_run blocks in its own nested loop until any response. The response is discarded,
    // since this variant reports no answer.
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

}
