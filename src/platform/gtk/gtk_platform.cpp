/*
 * Implements the platform over GTK 3 and WebKitGTK. initialize sets up one web context with
 * private data folders, the sandbox, the optional bridge extension, download rules, automation, a
 * trusted certificate and the dialog layer. create_window builds each window and its web view,
 * registers them under a label in m_windows, and loads the page. Custom URI schemes reach their
 * SchemeHandler through a SchemeBinding, and replies are finished on the main thread through
 * run_on_main. Navigations and new-window requests pass decide_navigation, decide_response and the
 * gesture gate before any address reaches the new-window handler. run's GTK loop ends when the
 * last window is destroyed.
 */
#include "platform/gtk/gtk_platform.h"

#include <cstdlib>
#include <cstring>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "base/private_folder.h"
#include "base/text_encoding.h"
#include "platform/download_rule.h"
#include "platform/gtk/body_stream.h"
#include "platform/gtk/gtk_dialogs.h"
#include "platform/gtk/gtk_host_calls.h"
#include "platform/gtk/gtk_print.h"
#include "platform/navigation_rule.h"
#include "platform/scheme_reply.h"

namespace qvx {

// The platform's record of one window, owned by m_windows under its label. The widget pointers
// belong to GTK's widget tree and are not released here.
struct GtkPlatform::Window {
    std::string label;
    std::string title;
    std::string start_url;
    GtkWidget* window = nullptr;
    WebKitWebView* web_view = nullptr;
};

// The user data WebKit is given for one scheme. It is registered with no destroy function, so
// m_schemes keeps it alive.
struct GtkPlatform::SchemeBinding {
    GtkPlatform* platform;
    SchemeHandler handler;
};

namespace {

// An empty variable counts as unset; for example, with XDG_STATE_HOME unset the result is
// $HOME/.local/state.
std::filesystem::path env_folder(const char* name, const char* fallback_under_home)
{
    const char* value = std::getenv(name);
    if (value && *value)
        return value;
    return std::filesystem::path(g_get_home_dir()) / fallback_under_home;
}

// The byte count must be exactly width × height × 4, for example 1024 bytes for a 16 × 16 icon.
// g_bytes_new copies the pixels, so the pixbuf does not depend on `icon`, and the caller owns the
// returned reference.
GdkPixbuf* pixbuf_from_icon(const IconImage& icon)
{
    if (icon.rgba.size() != std::size_t(icon.width) * icon.height * 4 || icon.width == 0)
        return nullptr;
    GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, int(icon.width),
                                                  int(icon.height), int(icon.width) * 4);
    g_bytes_unref(bytes);
    return pixbuf;
}

void finish_request(WebKitURISchemeRequest* request, SchemeResponse response)
{
    // The body is moved to the heap and handed to GBytes without a copy; the free function deletes
    // it once the stream and the response have let go.
    auto* owned = new Bytes(std::move(response.body));
    GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                               [](gpointer data) { delete static_cast<Bytes*>(data); },
                                               owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(stream, gint64(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(answer, guint(response.status), nullptr);
    // Setting the header map replaces the content type set before, so it travels in the map.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // Headers from response.headers are replaced after this one, so a "Content-Type" among them
    // overrides response.content_type; soup compares header names without regard to case.
    soup_message_headers_replace(headers, "Content-Type", response.content_type.c_str());
    for (const auto& [name, value] : response.headers)
        soup_message_headers_replace(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_content_type(answer, response.content_type.c_str());
    webkit_uri_scheme_response_set_http_headers(answer, headers);
    // The request now holds what it needs, so the local references to the response, the stream and
    // the bytes are dropped.
    webkit_uri_scheme_request_finish_with_response(request, answer);
    g_object_unref(answer);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

bool is_web_address(const char* uri)
{
    // A null address is never a web address; otherwise the qvx namespace function decides.
    return uri && qvx::is_web_address(uri);
}

// Stands in for window.open, for links into new windows and for download links in every frame
// but the top one: only the page's own document may send an address to the desktop's browser
// or save a file. Installed before any script of the frame runs, and not replaceable by one.
constexpr char const* subframe_guard = R"js((() => {
  if (window === window.top) return;
  Object.defineProperty(window, "open", { value: () => null, writable: false, configurable: false });
  const opensNewWindow = (target) => {
    const name = (target || "").toLowerCase();
    return name !== "" && name !== "_self" && name !== "_parent" && name !== "_top";
  };
  const savesAFile = (element) => {
    const address = (element.getAttribute("href") || "").trim().toLowerCase();
    return element.hasAttribute("download") || address.startsWith("data:") || address.startsWith("blob:");
  };
  const block = (event) => {
    const element = event.target instanceof Element ? event.target.closest("a, area, form[target]") : null;
    if (element && (opensNewWindow(element.getAttribute("target")) || savesAFile(element))) {
      event.preventDefault();
      event.stopImmediatePropagation();
    }
  };
  window.addEventListener("click", block, true);
  window.addEventListener("auxclick", block, true);
  window.addEventListener("submit", block, true);
})();)js";

// Tells the host of every press and key of the user's in the page's document, before the page
// handles it: each lets one address go to the desktop's browser (GestureGate). It runs in a
// script world of its own, whose message handler the page's scripts cannot reach, and counts
// only events the web engine made from real input.
constexpr char const* input_world = "qvx-input";
// This name must be the same in the script's messageHandlers.input, the handler registration and
// the signal detail; the three are tied only by it.
constexpr char const* input_message = "input";
// The posted value 0 is ignored: only the arrival of a message counts. Because repeated keydowns
// are skipped, holding a key down counts once.
constexpr char const* input_watch = R"js((() => {
  const tell = (event) => {
    if (event.isTrusted && !event.repeat) window.webkit.messageHandlers.input.postMessage(0);
  };
  window.addEventListener("pointerdown", tell, true);
  window.addEventListener("keydown", tell, true);
})();)js";

// The languages the page's web platform formats for: day-first dates in date fields, as the
// page writes every date (en-IN).
const char* const preferred_languages[] = {"en-IN", nullptr};

}

// If initialize fails, the unique_ptr destroys the partly set up platform; the destructor checks
// each member before releasing it.
Result<std::unique_ptr<GtkPlatform>> GtkPlatform::create(GtkPlatformOptions options,
                                                         const std::filesystem::path& web_data_folder)
{
    std::unique_ptr<GtkPlatform> platform(new GtkPlatform(std::move(options)));
    QVX_TRY(platform->initialize(web_data_folder));
    return platform;
}

// The options are captured by value, and each call of the factory passes a copy of them to create.
PlatformFactory GtkPlatform::factory(GtkPlatformOptions options)
{
    return [options = std::move(options)](const std::filesystem::path& web_data_folder) -> Result<std::unique_ptr<Platform>> {
        QVX_TRY_ASSIGN(std::unique_ptr<Platform> created, create(options, web_data_folder));
        return created;
    };
}

GtkPlatform::GtkPlatform(GtkPlatformOptions options) : m_options(std::move(options)) {}

// The dialog layer is reset before the context is released, since the default layer calls back
// into this platform for the "main" window.
GtkPlatform::~GtkPlatform()
{
    if (m_instance)
        g_object_unref(m_instance);
    m_dialogs.reset();
    if (m_context)
        g_object_unref(m_context);
}

Result<void> GtkPlatform::initialize(const std::filesystem::path& web_data_folder)
{
    // The web view's cookies, caches and web storage are the user's alone: its folders are
    // made 0700 before the web engine would make them with the umask's mode, and a folder
    // planted in their place (a link, one that others may write) is refused before anything
    // else, display or not.
    const std::filesystem::path data_folder = web_data_folder / "webview";
    // The state folder itself comes first in the loop, so each child folder is made only after its
    // parent has been checked and created.
    const std::filesystem::path cache_folder = web_data_folder / "webview-cache";
    for (const std::filesystem::path& folder : {web_data_folder, data_folder, cache_folder}) {
        // Checked before creation so that a link or a foreign folder already in place is refused
        // instead of used.
        QVX_TRY(check_private_folder(folder, "the web view's state folder"));
        std::error_code failed;
        create_private_folder(folder, failed);
        if (failed)
            return Error{"the web view's state folder " + folder.string() + " cannot be created (" +
                         failed.message() + "): make its parent folder writable to this user and start again"};
        // Checked again after creation, because a folder that already existed is left as
        // create_private_folder found it.
        QVX_TRY(check_private_folder(folder, "the web view's state folder"));
    }

    // Only after the folder checks, so their errors are reported even without a display.
    if (!gtk_init_check(nullptr, nullptr))
        return Error{"no display to open the window on: start the program inside a desktop "
                     "session, or set DISPLAY (for example under xvfb-run)"};

    std::string data = data_folder.string();
    std::string cache = cache_folder.string();
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    m_context = webkit_web_context_new_with_website_data_manager(manager);
    // The context keeps its own reference to the manager.
    g_object_unref(manager);
    webkit_web_context_set_cache_model(m_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    // WebKit reads this list up to its terminating null.
    webkit_web_context_set_preferred_languages(m_context, preferred_languages);
    // The web process, which runs whatever the page's documents hold, gets only what WebKit's
    // sandbox lets through. It must be set before the first web process starts.
    webkit_web_context_set_sandbox_enabled(m_context, TRUE);
    if (m_options.bridge_extension) {
        // A failure here is only logged: the window still opens and the page's calls go through
        // fetch.
        if (Result<void> loaded = load_bridge_extension(m_context, &m_extension_settings); !loaded)
            g_printerr("host: the page calls the host through fetch, since the bridge extension is not loaded: %s\n",
                       loaded.error().c_str());
    }
    // The member's address is handed to the context, which the destructor releases, so the place
    // outlives every download signal.
    m_downloads.folder = m_options.download_folder;
    save_page_downloads(m_context, &m_downloads);

    if (m_options.allow_automation) {
        webkit_web_context_set_automation_allowed(m_context, TRUE);
        // A WebDriver session drives the "main" view, which is null until create_window has made
        // it.
        g_signal_connect(m_context, "automation-started",
                         G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                             auto* platform = static_cast<GtkPlatform*>(self);
                             WebKitApplicationInfo* info = webkit_application_info_new();
                             webkit_application_info_set_name(info, platform->m_options.automation_name.c_str());
                             webkit_automation_session_set_application_info(session, info);
                             webkit_application_info_unref(info);
                             g_signal_connect(session, "create-web-view",
                                              G_CALLBACK(+[](WebKitAutomationSession*, gpointer self) -> WebKitWebView* {
                                                  return static_cast<GtkPlatform*>(self)->web_view("main");
                                              }),
                                              self);
                         }),
                         this);
    }

    // An empty path means no extra certificate. A file that cannot be read stops the start instead
    // of being skipped.
    if (!m_options.trusted_certificate.empty()) {
        GError* error = nullptr;
        GTlsCertificate* certificate = g_tls_certificate_new_from_file(m_options.trusted_certificate.c_str(), &error);
        if (!certificate) {
            std::string why = error->message;
            g_error_free(error);
            return Error{"the certificate " + m_options.trusted_certificate.string() + " cannot be read: " + why};
        }
        webkit_web_context_allow_tls_certificate_for_host(m_context, certificate,
                                                          m_options.trusted_certificate_host.c_str());
        g_object_unref(certificate);
    }

    // GTK's own dialogs unless the test executable scripts them; either way modal to "main".
    if (m_options.make_dialogs)
        m_dialogs = m_options.make_dialogs(*this);
    else
        m_dialogs = std::make_unique<GtkDialogLayer>([this] { return window("main"); });
    return {};
}

KnownFolders GtkPlatform::known_folders()
{
    // Data, state and home folders, in that order; the first two follow XDG_DATA_HOME and
    // XDG_STATE_HOME with their usual fallbacks under home.
    return {env_folder("XDG_DATA_HOME", ".local/share"), env_folder("XDG_STATE_HOME", ".local/state"),
            std::filesystem::path(g_get_home_dir())};
}

void GtkPlatform::register_scheme(const std::string& scheme, SchemeHandler handler)
{
    auto binding = std::make_unique<SchemeBinding>(SchemeBinding{this, std::move(handler)});
    webkit_web_context_register_uri_scheme(
        m_context, scheme.c_str(),
        [](WebKitURISchemeRequest* request, gpointer data) { handle_scheme_request(request, data); },
        binding.get(), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(m_context);
    // Secure and CORS-enabled, so the scheme's documents count as a secure context and fetches to
    // it from the page may pass CORS.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    // Stored after registration; WebKit only holds the raw pointer.
    m_schemes[scheme] = std::move(binding);
}

void GtkPlatform::handle_scheme_request(WebKitURISchemeRequest* request, void* data)
{
    auto* binding = static_cast<SchemeBinding*>(data);
    SchemeRequest parsed;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    // A missing method is treated as GET.
    parsed.method = method ? method : "GET";
    parsed.uri = webkit_uri_scheme_request_get_uri(request);
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        // Header names are lower-cased. A name that appears twice keeps its last value.
        soup_message_headers_foreach(
            headers,
            [](const char* name, const char* value, gpointer out) {
                (*static_cast<std::map<std::string, std::string>*>(out))[ascii_lower_case(name)] = value;
            },
            &parsed.headers);
    }
    // Read by the handler: a short one at once, a long one off the main thread, as a body of many
    // megabytes would freeze the window.
    if (GInputStream* stream = webkit_uri_scheme_request_get_http_body(request)) {
        // webkit_uri_scheme_request_get_http_body gives the caller a reference, which is released
        // right after BodyStream is built around the stream.
        auto body = std::make_shared<BodyStream>(stream);
        g_object_unref(stream);
        parsed.read_short_body = [body](std::size_t limit) { return body->read_short(limit); };
        parsed.read_body = [body](std::size_t limit) { return body->read_rest(limit); };
    }

    // This reference keeps the request alive until exactly one of finish or abandon runs. Each
    // path releases it on the main thread, whichever thread the handler answers from.
    g_object_ref(request);
    GtkPlatform* platform = binding->platform;
    auto finish = [platform, request](SchemeResponse response) {
        platform->run_on_main([request, response = std::move(response)]() mutable {
            finish_request(request, std::move(response));
            g_object_unref(request);
        });
    };
    // A request nobody answers is ended with an error, so WebKit lets go of it and its body.
    auto abandon = [platform, request] {
        platform->run_on_main([request] {
            GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "the host does not answer this call");
            webkit_uri_scheme_request_finish_error(request, error);
            g_error_free(error);
            g_object_unref(request);
        });
    };
    binding->handler(std::move(parsed), make_scheme_reply(std::move(finish), std::move(abandon)));
}

void GtkPlatform::on_new_window_request(std::function<void(const std::string&)> handler)
{
    m_new_window_handler = std::move(handler);
}

Result<void> GtkPlatform::create_window(const WebViewSetup& setup)
{
    // The record is filled first and moved into m_windows only at the end, after the view and
    // window exist.
    auto record = std::make_unique<Window>();
    record->label = setup.window.label;
    record->title = setup.window.title;
    record->start_url = setup.start_url;
    m_page_origin = setup.page_origin;
    // Downloads are cancelled until this origin is set.
    m_downloads.page_origin = setup.page_origin;
    // Read as the web process starts, which the view's first load does.
    m_extension_settings = {setup.invoke_key, setup.page_origin};
    m_host_calls.command_endpoint = setup.command_endpoint;
    m_host_calls.handler = [this, scheme = setup.command_endpoint.substr(0, setup.command_endpoint.find(':'))] {
        auto binding = m_schemes.find(scheme);
        return binding == m_schemes.end() ? nullptr : &binding->second->handler;
    };
    m_host_calls.run_on_main = [this](std::function<void()> task) { run_on_main(std::move(task)); };

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    std::string allowed = setup.page_origin + "/*";
    const char* allow_list[] = {allowed.c_str(), nullptr};
    WebKitUserScript* script = webkit_user_script_new(
        setup.bridge_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    if (!m_options.page_settings_script.empty()) {
        WebKitUserScript* settings = webkit_user_script_new(
            m_options.page_settings_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
        webkit_user_content_manager_add_script(content, settings);
        webkit_user_script_unref(settings);
    }
    // No allow list, and all frames: the guard runs in every document of the view, and exits at
    // once in the top frame.
    WebKitUserScript* guard = webkit_user_script_new(subframe_guard, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, guard);
    webkit_user_script_unref(guard);
    // The handler exists only in the isolated world, so the page's own scripts have no
    // messageHandlers.input to post to.
    webkit_user_content_manager_register_script_message_handler_in_world(content, input_message, input_world);
    g_signal_connect(content, (std::string("script-message-received::") + input_message).c_str(),
                     G_CALLBACK(+[](WebKitUserContentManager*, gpointer, gpointer self) {
                         static_cast<GtkPlatform*>(self)->m_gestures.input_seen();
                     }),
                     this);
    WebKitUserScript* watch = webkit_user_script_new_for_world(input_watch, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                               input_world, allow_list, nullptr);
    webkit_user_content_manager_add_script(content, watch);
    webkit_user_script_unref(watch);

    // The view takes its own reference to the content manager, released just below.
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context,
                                              "user-content-manager", content,
                                              "is-controlled-by-automation",
                                              gboolean(m_options.allow_automation), nullptr));
    g_object_unref(content);
    if (!view)
        return Error{"the web view could not be created"};
    record->web_view = WEBKIT_WEB_VIEW(view);
    // The channel is the platform's member, so it outlives the view as serve_host_call_messages
    // requires.
    serve_host_call_messages(record->web_view, &m_host_calls);

    WebKitSettings* settings = webkit_web_view_get_settings(record->web_view);
    // Off: a script must not read what other programs put on the clipboard. Writing after a
    // click (the page's copy buttons) needs no such right.
    webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);

    // The window's settings come from setup.window; the icon is applied only when pixbuf_from_icon
    // accepts its bytes.
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    record->window = window;
    gtk_window_set_title(GTK_WINDOW(window), setup.window.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), int(setup.window.width), int(setup.window.height));
    gtk_window_set_resizable(GTK_WINDOW(window), setup.window.resizable);
    gtk_window_set_decorated(GTK_WINDOW(window), setup.window.decorations);
    gtk_window_set_keep_above(GTK_WINDOW(window), setup.window.always_on_top);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), setup.window.skip_taskbar);
    if (setup.window.center)
        gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    if (GdkPixbuf* icon = pixbuf_from_icon(setup.icon)) {
        gtk_window_set_icon(GTK_WINDOW(window), icon);
        g_object_unref(icon);
    }
    gtk_container_add(GTK_CONTAINER(window), view);

    // window.open from the page.
    g_signal_connect(view, "create",
                     G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction* action, gpointer self) -> GtkWidget* {
                         auto* platform = static_cast<GtkPlatform*>(self);
                         const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                         platform->hand_over(uri, webkit_navigation_action_is_user_gesture(action));
                         return nullptr;
                     }),
                     this);
    g_signal_connect(view, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer self) -> gboolean {
                         auto* platform = static_cast<GtkPlatform*>(self);
                         // Response decisions come after a load has begun. Show lets WebKit's
                         // default handling go on, while Download and Refuse take the decision
                         // here and return TRUE.
                         if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
                             auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
                             const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
                             switch (decide_response(uri ? uri : "", platform->m_page_origin,
                                                     webkit_response_policy_decision_is_main_frame_main_resource(response),
                                                     webkit_response_policy_decision_is_mime_type_supported(response))) {
                             case ResponseVerdict::Show:
                                 return FALSE;
                             case ResponseVerdict::Download:
                                 webkit_policy_decision_download(decision);
                                 return TRUE;
                             case ResponseVerdict::Refuse:
                                 g_printerr("host: refused a file made or sent for a frame of the page\n");
                                 webkit_policy_decision_ignore(decision);
                                 return TRUE;
                             }
                             return FALSE;
                         }
                         // Both navigation and new-window decisions carry a navigation action,
                         // from which the address and the gesture flag are read.
                         WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
                             WEBKIT_NAVIGATION_POLICY_DECISION(decision));
                         const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                         const bool user_gesture = webkit_navigation_action_is_user_gesture(action);
                         // <a target="_blank"> from the page.
                         if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
                             platform->hand_over(uri, user_gesture);
                             webkit_policy_decision_ignore(decision);
                             return TRUE;
                         }
                         // A file the page's script made (a generated PDF behind a download
                         // link) loads only as far as its response, which decides whether it is
                         // saved (see decide_response); the engine saves a download link's
                         // file itself. It is never shown in place of the page.
                         if (uri && is_page_made_file(uri, platform->m_page_origin))
                             return FALSE;
                         // The window stays on the page's origin; a web address the user asked
                         // for goes to the desktop's browser as a new-window link does,
                         // anything else nowhere.
                         switch (decide_navigation(uri ? uri : "", platform->m_page_origin)) {
                         case NavigationVerdict::Stay:
                             return FALSE;
                         case NavigationVerdict::OpenExternally:
                             platform->hand_over(uri, user_gesture);
                             break;
                         case NavigationVerdict::Refuse:
                             g_printerr("host: refused to navigate to a document outside the page\n");
                             break;
                         }
                         webkit_policy_decision_ignore(decision);
                         return TRUE;
                     }),
                     this);
    // Heap data for the handler, freed by the closure's destroy function when the handler is
    // disconnected or the view is finalized.
    struct LabelData {
        GtkPlatform* platform;
        std::string label;
    };
    g_signal_connect_data(view, "web-process-terminated",
                          G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
                              auto* info = static_cast<LabelData*>(data);
                              // Ended on the host's own request: nothing to mend.
                              if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
                                  return;
                              g_printerr("host: the page's web process %s; loading the page again in a new one\n",
                                         reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "ran out of memory"
                                                                                             : "ended");
                              // Goes by label, since the window may be gone by the time the signal
                              // arrives.
                              info->platform->web_process_ended(info->label);
                          }),
                          new LabelData{this, record->label},
                          [](gpointer data, GClosure*) { delete static_cast<LabelData*>(data); }, GConnectFlags(0));

    // window.close() from the page, or a WebDriver session's quit.
    g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);

    struct DestroyData {
        GtkPlatform* platform;
        std::string label;
    };
    // Destroying the window, from the close box or the view's "close", removes its record and may
    // end the loop.
    g_signal_connect_data(window, "destroy",
                          G_CALLBACK(+[](GtkWidget*, gpointer data) {
                              auto* info = static_cast<DestroyData*>(data);
                              info->platform->window_destroyed(info->label);
                          }),
                          new DestroyData{this, record->label},
                          [](gpointer data, GClosure*) { delete static_cast<DestroyData*>(data); },
                          GConnectFlags(0));

    // A printing setup from the options takes the place of the A4 print dialog.
    if (m_options.set_up_printing)
        m_options.set_up_printing(record->web_view);
    else
        print_through_dialog_on_a4(record->web_view);

    // The first load starts the web process, which reads m_extension_settings as set above.
    webkit_web_view_load_uri(record->web_view, setup.start_url.c_str());
    if (setup.window.maximized)
        gtk_window_maximize(GTK_WINDOW(window));
    if (setup.window.visible)
        gtk_widget_show_all(window);
    // The label is copied because `record` is moved into the map on the next line. The window
    // event then reports false, meaning the window was created.
    std::string label = record->label;
    m_windows[label] = std::move(record);
    if (m_window_event)
        m_window_event(label, false);
    return {};
}

void GtkPlatform::web_process_ended(const std::string& label)
{
    auto found = m_windows.find(label);
    if (found == m_windows.end())
        return;
    // The restart rule decides from the time of each end. Now reloads at once; otherwise the user
    // is asked first.
    if (m_page_restarts.on_web_process_ended(PageRestartRule::Clock::now()) == PageRestart::Now) {
        reload_page(label);
        return;
    }
    MessageDialogRequest request;
    request.title = found->second->title;
    request.message = "The page stopped again within a minute. Everything saved is kept. Press OK to load the page "
                      "once more; should it keep stopping, close the program and start it again.";
    request.level = MessageDialogRequest::Level::Warning;
    request.buttons = {{"Ok", "OK"}};
    // The reload follows any answer, including "Cancel" from the close box, since the callback
    // ignores it.
    m_dialogs->show_message(std::move(request), [this, label](const std::string&) { reload_page(label); });
}

void GtkPlatform::reload_page(const std::string& label)
{
    auto found = m_windows.find(label);
    if (found == m_windows.end())
        return;
    // A new web process: the page's document, its script and every user script start afresh.
    webkit_web_view_load_uri(found->second->web_view, restarted_page_address(found->second->start_url).c_str());
}

void GtkPlatform::window_destroyed(const std::string& label)
{
    // Erasing the record frees only the platform's struct; GTK is already destroying the widgets.
    m_windows.erase(label);
    if (m_window_event)
        m_window_event(label, true);
    // The last window's end quits gtk_main, which makes run return.
    if (m_windows.empty())
        gtk_main_quit();
}

int GtkPlatform::run(std::function<void()> ready, std::function<void(const std::string&, bool)> window_event)
{
    m_window_event = std::move(window_event);
    // Passed through run_on_main, which follows GLib's invoke rule on when the task runs.
    run_on_main(std::move(ready));
    gtk_main();
    // The loop ends only when the last window is gone, which is a normal close.
    return 0;
}

void GtkPlatform::run_on_main(std::function<void()> task)
{
    // The task is heap-allocated, called once, and deleted by the destroy function. Under
    // g_main_context_invoke_full, it runs immediately when the calling thread owns or can acquire
    // the default context, and is queued there otherwise.
    auto* owned = new std::function<void()>(std::move(task));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        owned, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// m_dialogs is set at the end of a successful initialize, so this is only valid after create.
DialogLayer& GtkPlatform::dialogs() { return *m_dialogs; }

void GtkPlatform::open_external(const std::string& uri)
{
    // Anything but a web address is dropped without a message.
    if (!is_web_address(uri.c_str()))
        return;
    // A function in the options takes the place of the desktop's default handler.
    if (m_options.open_external) {
        m_options.open_external(uri);
        return;
    }
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
        g_printerr("host: could not open %s: %s\n", uri.c_str(), error->message);
        g_error_free(error);
    }
}

void GtkPlatform::answer_later_starts(const std::string& instance_id)
{
    // Only the first call with a valid application id makes an instance; an invalid id is ignored.
    if (m_instance || !g_application_id_is_valid(instance_id.c_str()))
        return;
    m_instance = gtk_application_new(instance_id.c_str(), G_APPLICATION_DEFAULT_FLAGS);
    // A later start's activation, forwarded over the session bus: it opens no second window,
    // it shows this one.
    g_signal_connect(m_instance, "activate", G_CALLBACK(+[](GApplication*, gpointer self) {
                         g_printerr("host: another start on this data folder asked for this window\n");
                         if (GtkWidget* main = static_cast<GtkPlatform*>(self)->window("main"))
                             gtk_window_present(GTK_WINDOW(main));
                     }),
                     this);
    GError* error = nullptr;
    // Without a session bus this registers nothing and answers no one; the data folder's lock
    // still keeps later starts out.
    if (!g_application_register(G_APPLICATION(m_instance), nullptr, &error)) {
        g_printerr("host: later starts cannot reach this window through the session bus: %s\n", error->message);
        g_error_free(error);
    }
}

bool GtkPlatform::present_running_instance(const std::string& instance_id)
{
    if (!g_application_id_is_valid(instance_id.c_str()))
        return false;
    // A throwaway application that tells, by registering, whether another process already holds
    // this id on the session bus.
    GApplication* probe = g_application_new(instance_id.c_str(), G_APPLICATION_DEFAULT_FLAGS);
    GError* error = nullptr;
    bool reached = false;
    // A failed registration or a primary registration (no other instance running) both return
    // false.
    if (!g_application_register(probe, nullptr, &error)) {
        g_error_free(error);
    } else if (g_application_get_is_remote(probe)) {
        g_application_activate(probe);
        // The activation is sent without waiting; this process ends right after.
        if (GDBusConnection* bus = g_application_get_dbus_connection(probe))
            g_dbus_connection_flush_sync(bus, nullptr, nullptr);
        reached = true;
    }
    g_object_unref(probe);
    return reached;
}

bool GtkPlatform::show_message_and_wait(const MessageDialogRequest& request)
{
    // Without a display nothing is shown, and false tells the caller so.
    if (!gtk_init_check(nullptr, nullptr))
        return false;
    GtkDialogLayer::show_message_alone(request);
    return true;
}

void GtkPlatform::hand_over(const char* uri, bool user_gesture)
{
    // Non-web addresses, and any address while no new-window handler is set, are dropped before
    // the gesture gate is consulted, so they use up no gesture.
    if (!is_web_address(uri) || !m_new_window_handler)
        return;
    // Only what the user asked for, once for each press or key: a script's own clicks and
    // navigations, and all but the first address of one click, open nothing.
    if (!m_gestures.admit(user_gesture)) {
        g_printerr("host: did not open a web address that the user did not ask for\n");
        return;
    }
    m_new_window_handler(uri);
}

GtkWidget* GtkPlatform::window(const std::string& label) const
{
    auto found = m_windows.find(label);
    // An unknown label gives null; the dialogs and automation rely on this before "main" exists.
    return found == m_windows.end() ? nullptr : found->second->window;
}

WebKitWebView* GtkPlatform::web_view(const std::string& label) const
{
    auto found = m_windows.find(label);
    // Like window(): null for a label with no record.
    return found == m_windows.end() ? nullptr : found->second->web_view;
}

}
