// The test executable: the product's run routine with WebDriver automation allowed and the
// scripted dialog layer in place of GTK's. Never shipped: automation is remote control.

#include "lib/run_application.h"
#include "platform/gtk/gtk_platform.h"

int main()
{
    qvx::GtkPlatformOptions options;
    options.allow_automation = true;
    options.automation_name = "tarvo-computer-app";
    qvx::run_host({std::make_unique<qvx::GtkPlatform>(std::move(options)),
                   qvx::embedded_context_sources(), qvx::embedded_page_assets});
}
