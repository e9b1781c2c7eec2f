// The floor of launching on this stack, for bench/launch_bench.mjs to measure the product
// against: the program's GTK window (800x600, its title and window settings) and a web view of
// the same kind (a web context over its own website data folders, the sandbox on, the document
// viewer cache model, en-IN preferred; clipboard reading and developer extras off) on a
// one-line page served from a custom scheme registered secure and CORS-enabled, as the
// program's page is. None of the program's own work is done: no context, no services, no
// database, no bundle.
//
// With a folder argument it serves that folder's files instead (a built page, uncompressed),
// so a run can tell the page's share of the launch from the host's.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bridge/content_type.h"

namespace {

constexpr char kScheme[] = "bare";
constexpr char kOneLinePage[] = "<!doctype html><title>bare</title><p>The bare launcher's page.</p>";

std::filesystem::path served_folder;

// Typed as the host types the page's files, by signature and then by extension, so that the
// web engine treats both programs' pages alike.
std::string content_type_of(const std::filesystem::path& file, const std::string& body)
{
    std::string by_signature = qvx::content_type_by_signature(qvx::Bytes(body.begin(), body.end()));
    return by_signature != "text/plain" ? by_signature : qvx::content_type_by_extension(file.string());
}

void answer(WebKitURISchemeRequest* request, std::string body, const std::string& content_type)
{
    auto* owned = new std::string(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                               [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, gint64(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

void serve(WebKitURISchemeRequest* request, gpointer)
{
    if (served_folder.empty()) {
        answer(request, kOneLinePage, "text/html");
        return;
    }
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path.empty() || path == "/")
        path = "/index.html";
    std::filesystem::path file = served_folder / path.substr(1);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such file");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    std::string body(std::istreambuf_iterator<char>(in), {});
    std::string content_type = content_type_of(file, body);
    answer(request, std::move(body), content_type);
}

// The same kind of context as the program's: website data under the local data folder, the
// sandbox on, the cache model and the preferred languages.
WebKitWebContext* make_context()
{
    const std::filesystem::path state = g_get_user_state_dir();
    const std::string data = (state / "QVX-bare" / "webview").string();
    const std::string cache = (state / "QVX-bare" / "webview-cache").string();
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    static const char* const languages[] = {"en-IN", nullptr};
    webkit_web_context_set_preferred_languages(context, languages);
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    webkit_web_context_register_uri_scheme(context, kScheme, serve, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
    return context;
}

}

int main(int argc, char** argv)
{
    if (argc > 1)
        served_folder = argv[1];
    if (!gtk_init_check(nullptr, nullptr)) {
        g_printerr("bare_launcher: no display\n");
        return 1;
    }
    WebKitWebContext* context = make_context();
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                              content, "is-controlled-by-automation", FALSE, nullptr));
    g_object_unref(content);
    WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
    webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "tarvo-computer-app");
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
    gtk_window_set_decorated(GTK_WINDOW(window), TRUE);
    gtk_window_set_keep_above(GTK_WINDOW(window), FALSE);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), FALSE);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), (std::string(kScheme) + "://localhost/index.html").c_str());
    gtk_widget_show_all(window);
    gtk_main();
    g_object_unref(context);
    return 0;
}
