// The web platform's print of the current document: the print dialog in the product. The
// receipt's print rules decide what of the document reaches the sheet.
export function printCurrentPage(): void {
  window.print();
}
