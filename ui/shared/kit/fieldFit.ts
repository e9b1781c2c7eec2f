// The width of a grid's first column, from its computed `grid-template-columns` ("212px 212px");
// NaN when the box is not a grid or its columns are not resolved to pixels.
export function firstColumnWidth(template: string): number {
  const match = /^\s*(\d+(?:\.\d+)?)px\b/.exec(template);
  return match ? Number(match[1]) : Number.NaN;
}

// Whether a choice that needs `needed` pixels to show its longest entry must take its grid's
// whole row, the column it would stand in being `column` pixels wide.
export function needsWholeRow(needed: number, column: number): boolean {
  return Number.isFinite(column) && Number.isFinite(needed) && needed > column + 0.5;
}
