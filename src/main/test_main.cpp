// The test executable: the product's run routine with WebDriver automation allowed and the
// scripted dialog layer in place of GTK's. Never shipped: automation is remote control.

#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <string_view>

#include "app/run_application.h"
#include "bridge/endpoints.h"
#include "bridge/page_policy.h"
#include "platform/gtk/gtk_platform.h"
#include "support/print_to_folder.h"
#include "support/scripted_dialogs.h"

namespace {

// The student sync's tests start an HTTPS server of their own on the loopback address and name
// it, with the certificate they made for it, in QVX_TEST_SYNC_ENDPOINT and
// QVX_TEST_SYNC_CERTIFICATE. The page then posts there (it reads the address before its own
// script runs), the page's policy admits that origin alone, and the certificate is trusted for
// 127.0.0.1 alone. Without them the page keeps the address it was built with.
struct SyncEndpointOverride {
    std::string url;
    std::string origin;
    std::filesystem::path certificate;
};

SyncEndpointOverride sync_endpoint_override()
{
    const char* url = std::getenv("QVX_TEST_SYNC_ENDPOINT");
    if (!url || !*url)
        return {};
    const char* certificate = std::getenv("QVX_TEST_SYNC_CERTIFICATE");
    std::smatch parts;
    const std::string text = url;
    if (!std::regex_match(text, parts, std::regex(R"((https://127\.0\.0\.1:[0-9]{1,5})/[^\s"\\]*)")) || !certificate ||
        !*certificate) {
        std::fprintf(stderr, "QVX_TEST_SYNC_ENDPOINT must be an https address on 127.0.0.1 with a port, and "
                             "QVX_TEST_SYNC_CERTIFICATE the PEM file of its server's certificate\n");
        std::exit(qvx::kStartupStopStatus);
    }
    return {text, parts[1].str(), certificate};
}

// --fetch-bridge keeps the page's host calls on fetch to the command endpoint instead of the
// web-process extension, so that the tests can run over either path.
bool fetch_bridge_asked(int argc, char** argv)
{
    for (int index = 1; index < argc; ++index)
        if (std::string_view(argv[index]) == "--fetch-bridge")
            return true;
    return false;
}

}

int main(int argc, char** argv)
{
    qvx::GtkPlatformOptions options;
    options.bridge_extension = !fetch_bridge_asked(argc, argv);
    options.allow_automation = true;
    options.automation_name = "tarvo-computer-app";
    // Dialogs answered by the tests through files (see tests/support/scripted_dialogs.h).
    options.make_dialogs = [](qvx::GtkPlatform& platform) { return qvx::make_test_dialogs(platform); };
    // The page's prints become PDF files under the run's state folder, for the tests to read.
    std::filesystem::path prints = std::filesystem::path(g_get_user_state_dir()) / "qvx-test" / "prints";
    options.set_up_printing = [prints](WebKitWebView* view) { qvx::print_pages_to_folder(view, prints); };
    // The page's downloads are saved under the run's state folder, for the tests to read.
    options.download_folder = std::filesystem::path(g_get_user_state_dir()) / "qvx-test" / "downloads";
    // Links the page opens in a new window are written down for the tests, one a line.
    options.open_external = [](const std::string& uri) {
        std::filesystem::path folder = std::filesystem::path(g_get_user_state_dir()) / "qvx-test";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "opened-links.txt", std::ios::app) << uri << "\n";
    };
    std::function<qvx::PageAssetTable()> assets = qvx::embedded_page_assets;
    SyncEndpointOverride sync = sync_endpoint_override();
    if (!sync.url.empty()) {
        options.trusted_certificate = sync.certificate;
        options.trusted_certificate_host = "127.0.0.1";
        options.page_settings_script = "window.qvxTestSyncEndpointUrl = " + nlohmann::json(sync.url).dump() + ";";
        assets = [origin = sync.origin] {
            qvx::PageAssetTable table = qvx::embedded_page_assets();
            table.add_uncompressed(std::string(qvx::kConnectSourcesAsset), origin + "\n");
            return table;
        };
    }
    // A second start on a run's data folder logs its message box with the dialogs' requests.
    qvx::run_host({qvx::GtkPlatform::known_folders(), qvx::GtkPlatform::factory(std::move(options)),
                   qvx::embedded_context_sources(), std::move(assets),
                   {qvx::GtkPlatform::present_running_instance, qvx::record_message_alone}});
}
