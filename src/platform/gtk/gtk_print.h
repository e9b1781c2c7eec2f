#pragma once

typedef struct _GtkPrintSettings GtkPrintSettings;
typedef struct _WebKitPrintOperation WebKitPrintOperation;
typedef struct _WebKitWebView WebKitWebView;

namespace qvx {

// A4 portrait with no margins of its own (the page's print rules decide the layout), set on
// both the operation's page setup and `settings`, which the operation then takes: the dialog
// takes its paper from the settings, the page layout from the setup.
void preset_a4_portrait(WebKitPrintOperation* operation, GtkPrintSettings* settings);

// Opens GTK's print dialog for every print of `view`'s page with A4 portrait already chosen,
// the same page setup as the prints to PDF, so the one-page receipt stays one page on a
// printer whose default paper is Letter. The user may still change it in the dialog.
void print_through_dialog_on_a4(WebKitWebView* view);

}
