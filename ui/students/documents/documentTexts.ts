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

export function certificateFileName(fullName: unknown): string {
  return `${safeFileNamePart(typeof fullName === "string" ? fullName : "")}_${InstituteProfile.instituteName}_Certificate.pdf`;
}

export function idCardFileName(fullName: unknown): string {
  return `${safeFileNamePart(typeof fullName === "string" ? fullName : "")}_${InstituteProfile.instituteName}_ID.pdf`;
}
