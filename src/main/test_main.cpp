// The test executable: the product's run routine with WebDriver automation allowed and the
// scripted dialog layer in place of GTK's. Never shipped: automation is remote control.

#include <glib.h>

#include <filesystem>
#include <fstream>

#include "lib/run_application.h"
#include "main/test_scripted_dialogs.h"
#include "platform/gtk/gtk_platform.h"

int main()
{
    qvx::GtkPlatformOptions options;
    options.allow_automation = true;
    options.automation_name = "tarvo-computer-app";
    // Dialogs answered by the tests through files (see test_scripted_dialogs.h).
    options.make_dialogs = [](qvx::GtkPlatform& platform) { return qvx::make_test_dialogs(platform); };
    // The page's prints become PDF files under the run's state folder, for the tests to read.
    options.print_to_folder = std::filesystem::path(g_get_user_state_dir()) / "qvx-test" / "prints";
    // The page's downloads are saved under the run's state folder, for the tests to read.
    options.download_folder = std::filesystem::path(g_get_user_state_dir()) / "qvx-test" / "downloads";
    // Links the page opens in a new window are written down for the tests, one a line.
    options.open_external = [](const std::string& uri) {
        std::filesystem::path folder = std::filesystem::path(g_get_user_state_dir()) / "qvx-test";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "opened-links.txt", std::ios::app) << uri << "\n";
    };
    qvx::run_host({std::make_unique<qvx::GtkPlatform>(std::move(options)),
                   qvx::embedded_context_sources(), qvx::embedded_page_assets});
}
