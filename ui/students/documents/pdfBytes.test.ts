import { describe, expect, test } from "vitest";
import { dataUriBytes } from "./pdfBytes";

describe("dataUriBytes", () => {
  test.each([
    ["data:application/pdf;base64,JVBERi0=", [0x25, 0x50, 0x44, 0x46, 0x2d]],
    // jsPDF names the file in the URI; the name may hold a comma of its own only after the first.
    ["data:application/pdf;filename=generated.pdf;base64,AP8Q", [0x00, 0xff, 0x10]],
    ["data:application/pdf;base64,", []],
  ])("%s holds %j", (uri, bytes) => {
    expect(Array.from(dataUriBytes(uri))).toEqual(bytes);
  });

  test("every byte value comes through unchanged", () => {
    const all = Uint8Array.from({ length: 256 }, (_, index) => index);
    const uri = `data:application/pdf;base64,${Buffer.from(all).toString("base64")}`;
    expect(dataUriBytes(uri)).toEqual(all);
  });

  test.each([["no comma at all"], ["data:application/pdf;base64,not*base64!"]])("%s is refused", (uri) => {
    expect(() => dataUriBytes(uri)).toThrow();
  });
});
