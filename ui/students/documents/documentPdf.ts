import type Html2Pdf from "html2pdf.js";
import { containerWidthForOnePage, idCardPage } from "./cardFit";

// The two documents turned into PDF files by html2pdf.js: it draws the area into an image with
// html2canvas and lays the image onto jsPDF's pages from the top-left margin across the inner
// width. Both areas are drawn from a copy that the library puts in a container of its own, so
// the on-screen scaling of the certificate's preview never reaches the file.

// Three image pixels for each CSS pixel; images of other origins are fetched with CORS.
const drawing = { scale: 3, useCORS: true };
const bestJpeg = { type: "jpeg", quality: 1 } as const;

// A4 landscape without margins: the certificate's 1122 x 793 pixels fill the page's width and
// fit its height, so the file has one page.
export const certificatePdfSettings = {
  margin: 0,
  image: bestJpeg,
  html2canvas: drawing,
  jsPDF: { unit: "in", format: "a4", orientation: "landscape" },
} as const;

export const idCardPdfSettings = {
  margin: idCardPage.margin,
  image: bestJpeg,
  html2canvas: drawing,
  jsPDF: { unit: "in", format: [idCardPage.width, idCardPage.height] as [number, number], orientation: "portrait" as const },
};

// The library and what it carries (jsPDF, html2canvas and their helpers) are most of the page's
// script: fetched on the first document made, so that the window's first page waits for none of it.
async function html2pdf(): Promise<typeof Html2Pdf> {
  return (await import("html2pdf.js")).default;
}

// Renders the certificate area; the answer is the PDF as a Base64 data URI.
export async function renderCertificatePdf(area: HTMLElement): Promise<string> {
  return (await (await html2pdf())().set(certificatePdfSettings).from(area).outputPdf("datauristring")) as string;
}

// Renders the identity card and hands the PDF to the web view as a download under `fileName`;
// the host saves it into the user's download folder.
export async function downloadIdCardPdf(area: HTMLElement, fileName: string): Promise<void> {
  const width = containerWidthForOnePage(area.offsetWidth, area.offsetHeight);
  // The worker's steps answer workers, whatever its type declarations say.
  const library = await html2pdf();
  const drawn = library().set(idCardPdfSettings).from(area).toContainer().get("container", (container: HTMLElement) => {
    container.style.width = `${width}px`;
  }) as unknown as InstanceType<typeof Html2Pdf.Worker>;
  await drawn.save(fileName);
}
