// Steps the document tests share: what a PDF file holds (its pages, their pictures) and where
// an element is drawn on screen, to compare the two.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { artifactsDir } from "./harness.mjs";

export function pdfInfo(file) {
  const info = execFileSync("pdfinfo", [file], { encoding: "utf8" });
  const size = /^Page size:\s+([\d.]+) x ([\d.]+) pts/m.exec(info);
  return { pages: Number(/^Pages:\s+(\d+)$/m.exec(info)[1]), width: Number(size[1]), height: Number(size[2]) };
}

// The PDF's one page as a PNG under artifacts/: html2pdf.js writes the page as an image, so
// this picture is what there is to check.
export function pdfPicture(file, name, dpi = 96) {
  mkdirSync(artifactsDir, { recursive: true });
  const base = join(artifactsDir, name);
  execFileSync("pdftoppm", ["-png", "-r", String(dpi), "-singlefile", file, base]);
  return `${base}.png`;
}

// An image (or a box of it) reduced to width x height RGB pixels.
export function pixels(file, width, height, box) {
  const crop = box ? ["-crop", `${Math.round(box.width)}x${Math.round(box.height)}+${Math.round(box.x)}+${Math.round(box.y)}`, "+repage"] : [];
  return execFileSync("convert", [file, ...crop, "-resize", `${width}x${height}!`, "-depth", "8", "rgb:-"]);
}

// The mean difference of two equally sized pixel buffers, 0 (same) to 255.
export function meanDifference(a, b) {
  assert.equal(a.length, b.length);
  let sum = 0;
  for (let index = 0; index < a.length; index += 1) sum += Math.abs(a[index] - b[index]);
  return sum / a.length;
}

export function spread(buffer) {
  let min = 255;
  let max = 0;
  for (const value of buffer) {
    min = Math.min(min, value);
    max = Math.max(max, value);
  }
  return max - min;
}

// Where an element is drawn on screen, in the window's pixels.
export async function screenBox(app, css) {
  return app.driver.executeScript(
    "const box = document.querySelector(arguments[0]).getBoundingClientRect(); return { x: box.x, y: box.y, width: box.width, height: box.height };",
    css,
  );
}
