#include "support/print_to_folder.h"

#include <string>
#include <system_error>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/gtk/gtk_print.h"

namespace qvx {

namespace {

constexpr char const* print_message_name = "qvxPrint";

// Stands in for window.print() in every document of the view: the page keeps calling
// window.print() as it does in the product, and the call reaches the host as a message.
constexpr char const* print_relay_script = R"js((() => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const relay = handlers && handlers.qvxPrint;
  if (!relay) return;
  Object.defineProperty(window, "print", {
    value: function print() { relay.postMessage("print"); },
    configurable: true,
    writable: true,
  });
})();)js";

struct FolderPrinter {
    WebKitWebView* view = nullptr;
    std::filesystem::path folder;
    unsigned next_number = 1;
};

struct PrintJob {
    std::filesystem::path partial_path;
    std::filesystem::path final_path;
};

GtkPrintSettings* pdf_file_settings(const std::filesystem::path& path)
{
    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, "Print to File");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);
    return settings;
}

// Points `operation` at the next numbered file and starts it; the file takes its final name
// when WebKit reports the operation finished.
void print_to_next_file(FolderPrinter& printer, WebKitPrintOperation* operation)
{
    std::error_code ignored;
    std::filesystem::create_directories(printer.folder, ignored);
    auto* job = new PrintJob;
    job->final_path = printer.folder / ("print-" + std::to_string(printer.next_number++) + ".pdf");
    job->partial_path = job->final_path;
    job->partial_path += ".part";

    GtkPrintSettings* settings = pdf_file_settings(job->partial_path);
    preset_a4_portrait(operation, settings);
    g_object_unref(settings);

    g_signal_connect(operation, "failed",
                     G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer data) {
                         auto* job = static_cast<PrintJob*>(data);
                         g_printerr("host: printing to %s failed: %s\n", job->final_path.c_str(), error->message);
                     }),
                     job);
    g_signal_connect_data(operation, "finished",
                          G_CALLBACK(+[](WebKitPrintOperation*, gpointer data) {
                              auto* job = static_cast<PrintJob*>(data);
                              std::error_code error;
                              if (std::filesystem::exists(job->partial_path, error))
                                  std::filesystem::rename(job->partial_path, job->final_path, error);
                          }),
                          job, [](gpointer data, GClosure*) { delete static_cast<PrintJob*>(data); },
                          GConnectFlags(0));
    webkit_print_operation_print(operation);
}

}

void print_pages_to_folder(WebKitWebView* view, const std::filesystem::path& folder)
{
    auto* printer = new FolderPrinter{view, folder, 1};
    g_object_set_data_full(G_OBJECT(view), "qvx-folder-printer", printer,
                           [](gpointer data) { delete static_cast<FolderPrinter*>(data); });

    // A print the web view asks for itself: answered here, so GTK's dialog never opens.
    g_signal_connect(view, "print",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation* operation, gpointer data) -> gboolean {
                         print_to_next_file(*static_cast<FolderPrinter*>(data), operation);
                         return TRUE;
                     }),
                     printer);

    // The page's window.print(), which the web view ignores under automation, relayed.
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    std::string signal = std::string("script-message-received::") + print_message_name;
    g_signal_connect(content, signal.c_str(),
                     G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) {
                         auto* printer = static_cast<FolderPrinter*>(data);
                         WebKitPrintOperation* operation = webkit_print_operation_new(printer->view);
                         // Held until WebKit is done with it: the page does not wait for a print.
                         g_signal_connect_after(operation, "finished", G_CALLBACK(g_object_unref), nullptr);
                         print_to_next_file(*printer, operation);
                     }),
                     printer);
    webkit_user_content_manager_register_script_message_handler(content, print_message_name);
    WebKitUserScript* relay = webkit_user_script_new(print_relay_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, relay);
    webkit_user_script_unref(relay);
}

}
