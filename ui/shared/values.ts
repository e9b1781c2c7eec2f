// Small readings of values that arrive from the database or from form fields; every view
// uses these instead of its own copy.

// The text of a failure, whatever was thrown (the host rejects with plain texts).
export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

// A stored value as text: null and undefined become "".
export function textOf(value: unknown): string {
  return value === null || value === undefined ? "" : String(value);
}

// A stored text, or the fallback when it is missing or empty.
export function textOr(value: unknown, fallback: string): string {
  const text = textOf(value);
  return text === "" ? fallback : text;
}

// A stored value as a number; one that is not a finite number counts 0.
export function numberOf(value: unknown): number {
  if (value === null || value === undefined || value === "") return 0;
  const number = Number(value);
  return Number.isFinite(number) ? number : 0;
}

// A typed text read as a decimal the way parseFloat reads it ("12abc" is 12); text that is
// no number counts 0.
export function parseDecimal(text: string): number {
  const number = Number.parseFloat(text);
  return Number.isFinite(number) ? number : 0;
}

// Whether a text contains the search text, both in lower case; an empty search matches all.
export function containsFolded(value: unknown, search: string): boolean {
  return textOf(value).toLowerCase().includes(search.toLowerCase());
}
