/*
 * Sets up WebKit printing on A4 portrait with zero margins. preset_a4_portrait writes the paper
 * and orientation into both the given print settings and a new page setup, then hands both to the
 * operation. print_through_dialog_on_a4 runs that preset from each "print" signal of a view and
 * then lets WebKit go on to its own dialog.
 */
#include "platform/gtk/gtk_print.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace qvx {

void preset_a4_portrait(WebKitPrintOperation* operation, GtkPrintSettings* settings)
{
    GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
    gtk_print_settings_set_paper_size(settings, a4);
    gtk_print_settings_set_orientation(settings, GTK_PAGE_ORIENTATION_PORTRAIT);

    GtkPageSetup* setup = gtk_page_setup_new();
    gtk_page_setup_set_paper_size(setup, a4);
    gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
    gtk_page_setup_set_top_margin(setup, 0, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(setup, 0, GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(setup, 0, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(setup, 0, GTK_UNIT_MM);
    // The settings and the setup keep their own record of the paper once set, so the local size
    // can be freed here.
    gtk_paper_size_free(a4);

    webkit_print_operation_set_print_settings(operation, settings);
    webkit_print_operation_set_page_setup(operation, setup);
    // The operation holds its own reference to the setup, so this function's reference is dropped.
    g_object_unref(setup);
}

void print_through_dialog_on_a4(WebKitWebView* view)
{
    // The unary plus turns the captureless lambda into a plain function pointer, which G_CALLBACK
    // can cast.
    g_signal_connect(view, "print",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation* operation, gpointer) -> gboolean {
                         GtkPrintSettings* settings = gtk_print_settings_new();
                         preset_a4_portrait(operation, settings);
                         // The operation has taken its own reference in preset_a4_portrait, so
                         // this one is released.
                         g_object_unref(settings);
                         // Not handled here: WebKit goes on to show GTK's dialog with this preset.
                         return FALSE;
                     }),
                     nullptr);
}

}
