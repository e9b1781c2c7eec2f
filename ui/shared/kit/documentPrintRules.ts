// A document's own print rules, in the document only while the document is shown: the page
// area alone, at the top left of one sheet without margins. Everything else in the body is
// made invisible, and the view behind the overlay is also taken out of the layout, so its
// length can never push the document onto a second sheet.

export type Paper = {
  // The @page size, e.g. "A4 portrait".
  size: string;
  width: string;
  height: string;
};

export const a4Portrait: Paper = { size: "A4 portrait", width: "210mm", height: "297mm" };
export const a4Landscape: Paper = { size: "A4 landscape", width: "297mm", height: "210mm" };

// The overlay's class and the page area's id, which the rules below name.
export const documentOverlayClass = "document-overlay";
export const printCanvasId = "print-canvas";

// The sheet is one pixel short of the paper's height: WebKit cuts the page into whole pixels
// (1,122 of the 1,122.5 that 297 mm make), so a box of exactly 297 mm spills a blank second
// page. A 0.26 mm shorter box prints on one sheet and looks the same.
export function documentPrintRules(paper: Paper): string {
  const sheetHeight = `calc(${paper.height} - 1px)`;
  return `
@media print {
  @page { size: ${paper.size}; margin: 0; }
  html, body {
    width: ${paper.width} !important;
    height: ${sheetHeight} !important;
    margin: 0 !important;
    padding: 0 !important;
    background: #fff !important;
    overflow: hidden !important;
  }
  body * { visibility: hidden !important; }
  body > *:not(.${documentOverlayClass}) { display: none !important; }
  .${documentOverlayClass} {
    position: absolute !important;
    top: 0 !important;
    left: 0 !important;
    width: ${paper.width} !important;
    height: ${sheetHeight} !important;
    padding: 0 !important;
    margin: 0 !important;
    overflow: hidden !important;
    background: #fff !important;
    display: block !important;
  }
  #${printCanvasId}, #${printCanvasId} * { visibility: visible !important; }
  #${printCanvasId} {
    position: absolute !important;
    top: 0 !important;
    left: 0 !important;
    width: ${paper.width} !important;
    max-width: none !important;
    height: ${sheetHeight} !important;
    min-height: 0 !important;
    margin: 0 !important;
    padding: 0 !important;
    border: none !important;
    box-shadow: none !important;
    background: #fff !important;
    -webkit-print-color-adjust: exact;
    print-color-adjust: exact;
  }
  .no-print-btn { display: none !important; }
}
`;
}
