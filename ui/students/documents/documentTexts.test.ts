// Dates are shown in the local calendar; these cases are written for India (UTC+5:30).
process.env.TZ = "Asia/Kolkata";

import { describe, expect, test } from "vitest";
import {
  birthDateText,
  certificateCode,
  certificateFileName,
  cutToBytes,
  idCardCode,
  idCardFileName,
  issueDateText,
  maxDocumentFileNameBytes,
} from "./documentTexts";

describe("the default file names", () => {
  test.each([
    ["Asha Rani", "Asha Rani_QUELNA_Certificate.pdf", "Asha Rani_QUELNA_ID.pdf"],
    ["  Ravi  Kumar ", "  Ravi  Kumar _QUELNA_Certificate.pdf", "  Ravi  Kumar _QUELNA_ID.pdf"],
    ["", "_QUELNA_Certificate.pdf", "_QUELNA_ID.pdf"],
    [null, "_QUELNA_Certificate.pdf", "_QUELNA_ID.pdf"],
    ["A/B\\C:D*E?F\"G<H>I|J", "A_B_C_D_E_F_G_H_I_J_QUELNA_Certificate.pdf", "A_B_C_D_E_F_G_H_I_J_QUELNA_ID.pdf"],
    ["Tab\there\nand\u0000nul\u007f", "Tab_here_and_nul__QUELNA_Certificate.pdf", "Tab_here_and_nul__QUELNA_ID.pdf"],
    [".hidden", "_hidden_QUELNA_Certificate.pdf", "_hidden_QUELNA_ID.pdf"],
    ["../../etc", "_._.._etc_QUELNA_Certificate.pdf", "_._.._etc_QUELNA_ID.pdf"],
    ["Dr. Meena", "Dr. Meena_QUELNA_Certificate.pdf", "Dr. Meena_QUELNA_ID.pdf"],
    ["नीना", "नीना_QUELNA_Certificate.pdf", "नीना_QUELNA_ID.pdf"],
  ])("%j saves as %j and %j", (fullName, certificate, card) => {
    expect(certificateFileName(fullName)).toBe(certificate);
    expect(idCardFileName(fullName)).toBe(card);
  });
});

const bytesOf = (text: string) => new TextEncoder().encode(text).length;
const graphemes = (text: string) => [...new Intl.Segmenter(undefined, { granularity: "grapheme" }).segment(text)].map(({ segment }) => segment);

// 62 characters of Devanagari (178 bytes: the card's name fits, the certificate's must be cut),
// 200 of Latin, and a Tamil name of 60 letters whose vowel signs follow their consonants.
const devanagariName = "वेंकटरमण कृष्णमूर्तिसुब्रमण्यम नारायणस्वामी अय्यंगार वेणुगोपाल";
const latinName = "Anantharamakrishnan Venugopala ".repeat(7).slice(0, 200);
const tamilName = "கிருஷ்ணமூர்த்தி சுப்பிரமணியன் வேணுகோபால் ".repeat(2).slice(0, 60);

describe("a long name keeps the file name's suffix", () => {
  test.each([
    ["a Latin name of 200 characters", latinName],
    ["a Devanagari name of 62 characters", devanagariName],
    ["a Tamil name of 60 characters", tamilName],
    ["a name of emoji joined by zero-width joiners", "👩‍👩‍👧‍👦".repeat(20)],
  ])("%s", (_, fullName) => {
    for (const [fileName, suffix] of [
      [certificateFileName(fullName), "_QUELNA_Certificate.pdf"],
      [idCardFileName(fullName), "_QUELNA_ID.pdf"],
    ]) {
      expect(fileName.endsWith(suffix)).toBe(true);
      expect(bytesOf(fileName)).toBeLessThanOrEqual(maxDocumentFileNameBytes);
      const kept = fileName.slice(0, -suffix.length);
      expect(fullName.startsWith(kept)).toBe(true);
      // Cut between two graphemes, and no shorter than it must be.
      expect(graphemes(fullName).slice(0, graphemes(kept).length).join("")).toBe(kept);
      const next = graphemes(fullName)[graphemes(kept).length];
      if (next !== undefined) expect(bytesOf(kept + next + suffix)).toBeGreaterThan(maxDocumentFileNameBytes);
    }
  });

  test("a name that fits is kept whole", () => {
    expect(idCardFileName(devanagariName)).toBe(`${devanagariName}_QUELNA_ID.pdf`);
    expect(devanagariName.length).toBe(62);
    expect(certificateFileName(devanagariName)).not.toBe(`${devanagariName}_QUELNA_Certificate.pdf`);
  });
});

describe("cutToBytes", () => {
  test.each([
    ["short text stays", "Asha", 10, "Asha"],
    ["ASCII is cut at the byte", "abcdef", 4, "abcd"],
    ["a three-byte letter is never split", "नीना", 2, ""],
    ["a letter with its vowel sign goes whole or not at all", "नीना", 5, ""],
    ["a letter with its vowel sign", "नीना", 8, "नी"],
    ["both letters with their signs", "नीना", 12, "नीना"],
    ["a conjunct is not split before its virama", "क्ष", 3, ""],
    ["an emoji of four bytes is never split", "😀😀", 7, "😀"],
    ["nothing fits", "😀", 3, ""],
    ["an empty text", "", 0, ""],
  ])("%s", (_, text, bytes, kept) => {
    expect(cutToBytes(text, bytes)).toBe(kept);
  });
});

describe("the student codes", () => {
  test.each([
    [7, "ID: STU-0007", "STU-007"],
    [42, "ID: STU-0042", "STU-042"],
    [999, "ID: STU-0999", "STU-999"],
    [1234, "ID: STU-1234", "STU-1234"],
    [12345, "ID: STU-12345", "STU-12345"],
  ])("student %i reads %s on the certificate and %s on the card", (id, certificate, card) => {
    expect(certificateCode(id)).toBe(certificate);
    expect(idCardCode(id)).toBe(card);
  });
});

describe("the printed dates", () => {
  test.each([
    // 19:00 UTC on 13 December is already the 14th in India.
    ["2026-12-13T19:00:00Z", "14 December 2026"],
    ["2026-12-13T18:29:59Z", "13 December 2026"],
    ["2027-03-05T04:00:00Z", "5 March 2027"],
  ])("a certificate drawn at %s is issued on %s", (moment, text) => {
    expect(issueDateText(new Date(moment))).toBe(text);
  });

  test.each([
    ["2008-03-05", "5/3/2008"],
    ["", "N/A"],
    ["   ", "N/A"],
    [null, "N/A"],
    [undefined, "N/A"],
  ])("a date of birth stored as %j reads %s", (dob, text) => {
    expect(birthDateText(dob)).toBe(text);
  });
});
