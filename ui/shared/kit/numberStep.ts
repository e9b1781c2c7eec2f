// A number field's own step check. The browser counts steps from the value attribute, which
// React keeps equal to what was typed, so its check never fires on a controlled field; the
// fields check the typed text themselves and report through the browser's form check.

// The decimals a step allows: 1 → 0, 0.5 → 1, 0.01 → 2.
function decimalsOf(step: number): number {
  const text = String(step);
  const point = text.indexOf(".");
  return point < 0 ? 0 : text.length - point - 1;
}

// The field's complaint for a typed text, or "" when the text is empty, not a number (the
// browser already refuses that) or a whole number of steps from zero.
export function stepMismatchMessage(text: string, step: number): string {
  if (text.trim() === "" || !(step > 0)) return "";
  const value = Number(text);
  if (!Number.isFinite(value)) return "";
  const scale = 10 ** decimalsOf(step);
  const units = Math.round(value * scale);
  const stepUnits = Math.round(step * scale);
  const exact = Math.abs(value * scale - units) < 1e-6 && units % stepUnits === 0;
  if (exact) return "";
  const below = (Math.floor((value * scale) / stepUnits) * stepUnits) / scale;
  const above = below + step;
  const shown = (n: number) => String(Number(n.toFixed(decimalsOf(step))));
  return `Please enter a valid value. The two nearest valid values are ${shown(below)} and ${shown(above)}.`;
}
