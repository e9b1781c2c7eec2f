#include "platform/gtk/gtk_downloads.h"

#include <system_error>

#include <glib.h>
#include <webkit2/webkit2.h>

#include "platform/download_rule.h"

namespace qvx {

namespace {

std::filesystem::path desktop_download_folder()
{
    if (const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); folder && *folder)
        return folder;
    return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

const char* download_uri(WebKitDownload* download)
{
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    return uri ? uri : "";
}

// Chosen when WebKit knows the name the page suggested, before a byte is written.
gboolean decide_destination(WebKitDownload* download, const gchar* suggested, gpointer data)
{
    const auto* place = static_cast<const DownloadPlace*>(data);
    std::filesystem::path folder = place->folder.empty() ? desktop_download_folder() : place->folder;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::filesystem::path path = free_download_path(folder, safe_download_name(suggested ? suggested : ""));
    gchar* uri = path.empty() ? nullptr : g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (!uri) {
        g_printerr("host: no free name for a download in %s\n", folder.c_str());
        webkit_download_cancel(download);
        return TRUE;
    }
    // Should a file of that name appear meanwhile, the download fails rather than replace it.
    webkit_download_set_allow_overwrite(download, FALSE);
    webkit_download_set_destination(download, uri);
    g_free(uri);
    return TRUE;
}

void download_started(WebKitWebContext*, WebKitDownload* download, gpointer data)
{
    const auto* place = static_cast<const DownloadPlace*>(data);
    // A download with no web view of ours behind it, or not made by the page, is no download
    // of the page's.
    if (!webkit_download_get_web_view(download) || !is_page_download(download_uri(download), place->page_origin)) {
        g_printerr("host: cancelled a download that the page did not start\n");
        webkit_download_cancel(download);
        return;
    }
    g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), data);
    g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload*, GError* error, gpointer) {
                         if (!g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER))
                             g_printerr("host: a download failed: %s\n", error->message);
                     }),
                     nullptr);
}

}

void save_page_downloads(WebKitWebContext* context, DownloadPlace* place)
{
    g_signal_connect(context, "download-started", G_CALLBACK(download_started), place);
}

}
