// The web platform's print of the current document: the web view's print dialog. The style
// sheet's print rules of the page that asks decide what of the document reaches the sheet (the
// receipt's, the certificate's and the identity card's).
export function printCurrentPage(): void {
  window.print();
}
