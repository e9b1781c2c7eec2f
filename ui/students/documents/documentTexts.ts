// The texts the certificate and the identity card print and save under, worked out from the
// student's row: the codes, the dates and the default file names.

import { formatIsoDate, formatStudentCode } from "../../shared/format";
import { InstituteProfile } from "../../shared/pageSettings";

// The certificate's number carries at least four digits; the card keeps the directory's three.
const certificateCodeDigits = 4;

export function certificateCode(id: number): string {
  return `ID: ${formatStudentCode(id, certificateCodeDigits)}`;
}

export function idCardCode(id: number): string {
  return formatStudentCode(id);
}

// The day the certificate is drawn, in the local calendar ("14 December 2026"). Worked out
// afresh at every drawing, so a certificate saved on a later day carries that day.
export function issueDateText(now: Date = new Date()): string {
  return now.toLocaleDateString("en-IN", { day: "numeric", month: "long", year: "numeric" });
}

// The card's date of birth: the stored date as d/m/yyyy, or "N/A" when there is none.
export function birthDateText(dob: unknown): string {
  const text = typeof dob === "string" ? dob.trim() : "";
  return text === "" ? "N/A" : formatIsoDate(text);
}

// Characters no file name may hold on the desktops the program runs on (and control
// characters), each put back as "_". A leading dot would hide the file, so it goes too. Blanks
// stay: the name is the student's name as stored.
const unsafeInFileName = /[/\\:*?"<>|\u0000-\u001f\u007f]/g;

export function safeFileNamePart(text: string): string {
  return text.replace(unsafeInFileName, "_").replace(/^\./, "_");
}

// The host keeps a downloaded file's name within 200 bytes of UTF-8 (room under the 255 a file
// name may take for a " (n)" copy number), cutting what stands before the extension. Cut here
// first, so that it is the student's name that is shortened and never the "_QUELNA_ID" or
// "_QUELNA_Certificate" that tells the files apart.
export const maxDocumentFileNameBytes = 200;

const utf8 = new TextEncoder();
const byteLength = (text: string) => utf8.encode(text).length;

// The longest start of `text` that fits in `bytes` bytes of UTF-8 and ends between two
// graphemes: no UTF-8 sequence is split, and no letter loses its vowel sign or virama.
export function cutToBytes(text: string, bytes: number): string {
  if (byteLength(text) <= bytes) return text;
  let kept = "";
  let used = 0;
  for (const { segment } of new Intl.Segmenter(undefined, { granularity: "grapheme" }).segment(text)) {
    const size = byteLength(segment);
    if (used + size > bytes) break;
    kept += segment;
    used += size;
  }
  return kept;
}

function documentFileName(fullName: unknown, kind: "Certificate" | "ID"): string {
  const suffix = `_${InstituteProfile.instituteName}_${kind}.pdf`;
  const name = safeFileNamePart(typeof fullName === "string" ? fullName : "");
  return cutToBytes(name, maxDocumentFileNameBytes - byteLength(suffix)) + suffix;
}

export function certificateFileName(fullName: unknown): string {
  return documentFileName(fullName, "Certificate");
}

export function idCardFileName(fullName: unknown): string {
  return documentFileName(fullName, "ID");
}
