import { saveFileDialog, showMessage, writeFileBytes } from "../../host";
import { certificateFileName } from "./documentTexts";
import { dataUriBytes } from "./pdfBytes";

// The certificate saved as a PDF file where the user picks. The dialog comes first, so nothing
// is rendered for a save that is cancelled; a cancelled dialog ends it without a word. A
// dialog that fails, a rendering or a write that fails, all end in the one failure message,
// with the error in the console.
export async function saveCertificatePdf(fullName: unknown, renderPdf: () => Promise<string>): Promise<void> {
  let path: string | null;
  try {
    path = await saveFileDialog({
      title: "Save Certificate PDF",
      defaultPath: certificateFileName(fullName),
      filters: [{ name: "PDF Document", extensions: ["pdf"] }],
    });
    if (path === null) return;
    await writeFileBytes(path, dataUriBytes(await renderPdf()));
  } catch (error) {
    console.error("PDF generation failed:", error);
    showMessage("❌ Failed to save Certificate. Check the console.");
    return;
  }
  showMessage(`✅ Certificate saved successfully to:\n${path}`);
}
