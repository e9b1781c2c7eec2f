// html2pdf.js hands the finished PDF over as a Base64 data URI; the file holds its bytes.
// Everything after the first comma is the Base64 text.
export function dataUriBytes(dataUri: string): Uint8Array {
  const comma = dataUri.indexOf(",");
  if (comma < 0) throw new Error("The PDF came back without data.");
  const binary = atob(dataUri.slice(comma + 1));
  const bytes = new Uint8Array(binary.length);
  for (let index = 0; index < binary.length; index += 1) bytes[index] = binary.charCodeAt(index);
  return bytes;
}
