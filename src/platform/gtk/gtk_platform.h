#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/gtk/gtk_downloads.h"
#include "platform/gtk/gtk_host_calls.h"
#include "platform/navigation_rule.h"
#include "platform/page_restart_rule.h"
#include "platform/platform.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;
typedef struct _GtkApplication GtkApplication;

namespace qvx {

struct GtkPlatformOptions {
    // Lets WebDriver drive the window. Only the test executable sets this: it is remote
    // control of the program.
    bool allow_automation = false;
    // The application name an automation session must ask for as its browser name.
    std::string automation_name;
    // Replaces the GTK dialogs (the test executable's scripted dialogs); null for GTK's own.
    std::function<std::unique_ptr<DialogLayer>(class GtkPlatform&)> make_dialogs;
    // Takes the printing of each new web view instead of GTK's print dialog (the test
    // executable prints to PDF files in a folder); null for the dialog.
    std::function<void(WebKitWebView*)> set_up_printing;
    // Takes the web addresses the page opens in a new window instead of the desktop's default
    // handler (the test executable records them); null for the desktop's handler.
    std::function<void(const std::string& uri)> open_external;
    // Saves the page's downloads here instead of the desktop's download folder (the test
    // executable's, for the tests to read); empty for the desktop's.
    std::filesystem::path download_folder;
    // A certificate (PEM file) trusted for one host alone, beside the system's authorities: the
    // test executable's, for the HTTPS server its tests start on the loopback address. Empty
    // for none: the product trusts the system's authorities only.
    std::filesystem::path trusted_certificate;
    std::string trusted_certificate_host;
    // Script run in the page after the bridge and before the page's own script (the test
    // executable's page settings); empty for none.
    std::string page_settings_script;
    // Carries the page's host calls through the web-process extension beside the executable,
    // when its folder is trusted; false keeps them on fetch to the command endpoint (the test
    // executable's --fetch-bridge, to test that path).
    bool bridge_extension = true;
};

// The platform layer over GTK 3 and WebKitGTK 4.1.
class GtkPlatform final : public Platform {
public:
    // Opens the display and the web engine (see PlatformFactory).
    static Result<std::unique_ptr<GtkPlatform>> create(GtkPlatformOptions options,
                                                       const std::filesystem::path& web_data_folder);
    // `create` with these options, as the application takes it.
    static PlatformFactory factory(GtkPlatformOptions options = {});
    // The desktop's folders: the XDG data and state folders (~/.local/share and ~/.local/state
    // when unset) and the home folder.
    static KnownFolders known_folders();

    ~GtkPlatform() override;
    // The scheme handlers, the signal handlers and the dialogs hold the platform's address.
    GtkPlatform(const GtkPlatform&) = delete;
    GtkPlatform& operator=(const GtkPlatform&) = delete;

    void register_scheme(const std::string& scheme, SchemeHandler handler) override;
    void on_new_window_request(std::function<void(const std::string&)> handler) override;
    Result<void> create_window(const WebViewSetup& setup) override;
    int run(std::function<void()> ready,
            std::function<void(const std::string&, bool)> window_event) override;
    void run_on_main(std::function<void()> task) override;
    DialogLayer& dialogs() override;
    void open_external(const std::string& uri) override;
    void answer_later_starts(const std::string& instance_id) override;

    // For a start that finds its data folder in use, before any platform is made: asks the
    // program answering under `instance_id` in this desktop session to bring its window to the
    // front. False when there is no session bus or nobody answers there.
    static bool present_running_instance(const std::string& instance_id);
    // A message box on its own, shown until it is closed; false when there is no display.
    static bool show_message_and_wait(const MessageDialogRequest& request);

    // The top-level window of a label, for dialogs that must be modal to it.
    GtkWidget* window(const std::string& label) const;
    WebKitWebView* web_view(const std::string& label) const;

private:
    struct Window;
    struct SchemeBinding;

    explicit GtkPlatform(GtkPlatformOptions options);
    Result<void> initialize(const std::filesystem::path& web_data_folder);

    void window_destroyed(const std::string& label);
    // Loads the page of `label` again in a new web process once its own has ended unasked.
    void web_process_ended(const std::string& label);
    void reload_page(const std::string& label);
    // Hands a web address that the page opens to the new-window handler, when the user asked
    // for it (see GestureGate).
    void hand_over(const char* uri, bool user_gesture);
    static void handle_scheme_request(WebKitURISchemeRequest* request, void* binding);

    GtkPlatformOptions m_options;
    WebKitWebContext* m_context = nullptr;
    // Answers later starts on the same data folder (see answer_later_starts); null without one.
    GtkApplication* m_instance = nullptr;
    std::map<std::string, std::unique_ptr<SchemeBinding>> m_schemes;
    std::map<std::string, std::unique_ptr<Window>> m_windows;
    std::function<void(const std::string&)> m_new_window_handler;
    std::function<void(const std::string&, bool)> m_window_event;
    std::unique_ptr<DialogLayer> m_dialogs;
    std::string m_page_origin;
    DownloadPlace m_downloads;
    ExtensionSettings m_extension_settings;
    HostCallChannel m_host_calls;
    GestureGate m_gestures;
    PageRestartRule m_page_restarts;
};

}
