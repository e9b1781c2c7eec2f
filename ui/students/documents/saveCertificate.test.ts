import { afterEach, describe, expect, test, vi } from "vitest";
import { installTestBridge, type RecordedCall } from "../../host/testBridge";
import { saveCertificatePdf } from "./saveCertificate";

const pdfUri = "data:application/pdf;filename=generated.pdf;base64,JVBERi0xLjM=";

afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
  vi.restoreAllMocks();
});

// The host as the save sees it: the dialog's answer, then whatever the write does.
function hostAnswering(dialog: () => Promise<unknown>, write: () => Promise<unknown> = async () => null) {
  return installTestBridge((call: RecordedCall) => {
    if (call.command === "plugin:dialog|save") return dialog();
    if (call.command === "plugin:fs|write_file") return write();
    return Promise.resolve(null);
  });
}

const messages = (calls: RecordedCall[]) =>
  calls.filter((call) => call.command === "plugin:dialog|message").map((call) => (call.args as { message: string }).message);

describe("saveCertificatePdf", () => {
  test("asks where first, then writes the rendered bytes there and says so", async () => {
    const calls = hostAnswering(async () => "/home/asha/Asha_QUELNA_Certificate.pdf");
    const render = vi.fn(async () => pdfUri);
    await saveCertificatePdf("Asha/Rani", render);

    expect(calls[0]).toEqual({
      command: "plugin:dialog|save",
      args: {
        options: {
          title: "Save Certificate PDF",
          defaultPath: "Asha_Rani_QUELNA_Certificate.pdf",
          filters: [{ name: "PDF Document", extensions: ["pdf"] }],
        },
      },
      options: undefined,
    });
    const write = calls.find((call) => call.command === "plugin:fs|write_file");
    expect(Array.from(write?.args as Uint8Array)).toEqual(Array.from(Buffer.from("%PDF-1.3")));
    expect(write?.options).toMatchObject({ headers: { path: encodeURIComponent("/home/asha/Asha_QUELNA_Certificate.pdf") } });
    expect(render).toHaveBeenCalledTimes(1);
    expect(messages(calls)).toEqual(["✅ Certificate saved successfully to:\n/home/asha/Asha_QUELNA_Certificate.pdf"]);
  });

  test("a cancelled dialog renders nothing, writes nothing and says nothing", async () => {
    const calls = hostAnswering(async () => null);
    const render = vi.fn(async () => pdfUri);
    await saveCertificatePdf("Asha", render);
    expect(render).not.toHaveBeenCalled();
    expect(calls.map((call) => call.command)).toEqual(["plugin:dialog|save"]);
  });

  test.each([
    ["the dialog fails", async () => Promise.reject("dialog broke"), async () => pdfUri, async () => null],
    ["the rendering fails", async () => "/tmp/a.pdf", async () => Promise.reject(new Error("canvas")), async () => null],
    ["the write fails", async () => "/tmp/a.pdf", async () => pdfUri, async () => Promise.reject("disk full")],
  ])("when %s the failure is told and logged, and the save ends", async (_, dialog, render, write) => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    const calls = hostAnswering(dialog, write);
    await expect(saveCertificatePdf("Asha", render)).resolves.toBeUndefined();
    expect(messages(calls)).toEqual(["❌ Failed to save Certificate. Check the console."]);
    expect(logged).toHaveBeenCalledWith("PDF generation failed:", expect.anything());
  });
});
