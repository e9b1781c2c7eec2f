// The receipt's own print rules, in the document only while the receipt is shown: the page
// area alone, at the top left of one A4 sheet without margins, each copy filling one half.
// Everything else in the body is made invisible, and the view behind the overlay is also
// taken out of the layout, so its length can never push the receipt onto a second sheet.
//
// The sheet's height is one pixel short of 297 mm: WebKit cuts the page into whole pixels
// (1,122 of the 1,122.5 that 297 mm make), so a box of exactly 297 mm spills a blank second
// page. A 0.26 mm shorter box prints on one sheet and looks the same.
const sheetHeight = "calc(297mm - 1px)";

export const receiptPrintRules = `
@media print {
  @page { size: A4 portrait; margin: 0; }
  html, body {
    width: 210mm !important;
    height: ${sheetHeight} !important;
    margin: 0 !important;
    padding: 0 !important;
    background: #fff !important;
    overflow: hidden !important;
  }
  body * { visibility: hidden !important; }
  body > *:not(.receipt-overlay) { display: none !important; }
  .receipt-overlay {
    position: absolute !important;
    top: 0 !important;
    left: 0 !important;
    width: 210mm !important;
    height: ${sheetHeight} !important;
    padding: 0 !important;
    margin: 0 !important;
    overflow: hidden !important;
    background: #fff !important;
    display: block !important;
  }
  #print-canvas, #print-canvas * { visibility: visible !important; }
  #print-canvas {
    position: absolute !important;
    top: 0 !important;
    left: 0 !important;
    width: 210mm !important;
    max-width: none !important;
    height: ${sheetHeight} !important;
    min-height: 0 !important;
    margin: 0 !important;
    padding: 0 !important;
    border: none !important;
    box-shadow: none !important;
    background: #fff !important;
    display: flex !important;
    flex-direction: column !important;
    -webkit-print-color-adjust: exact;
    print-color-adjust: exact;
  }
  #print-canvas .receipt-copy { flex: 1 1 0 !important; min-height: 0 !important; }
  .no-print-btn { display: none !important; }
}
`;
