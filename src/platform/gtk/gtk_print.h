#pragma once

#include <filesystem>

typedef struct _WebKitWebView WebKitWebView;

namespace qvx {

// Sends every print of `view`'s page to a PDF file in `folder` instead of GTK's print dialog:
// A4 portrait, no margins of its own (the page's print rules decide the layout), one file per
// print, "print-1.pdf", "print-2.pdf", ... in the order the prints were asked for. A file
// appears under its final name only once it is complete, so a reader never sees half of it.
//
// Only the test executable uses this. A web view under automation ignores the page's
// window.print(), so the page's print is also routed here through a script message that
// stands in for window.print(); the page's own print path (its call of window.print())
// stays as it is in the product.
void print_pages_to_folder(WebKitWebView* view, const std::filesystem::path& folder);

// Opens GTK's print dialog for every print of `view`'s page with A4 portrait already chosen,
// the same page setup as the prints to PDF, so the one-page receipt stays one page on a
// printer whose default paper is Letter. The user may still change it in the dialog.
void print_through_dialog_on_a4(WebKitWebView* view);

}
