// Rupee amounts are REAL in the database, so a sum of payments drifts by a few binary digits
// (6000.2 - 6000 gives 0.20000000000000284). Every balance the page shows, compares or fills
// into a field is first rounded to whole paise.

// The amount rounded to the nearest paisa; half a paisa rounds away from zero, and -0 is 0.
export function roundToPaise(amount: number): number {
  if (!Number.isFinite(amount)) return 0;
  const paise = Math.round(Math.abs(amount) * 100 + 1e-7);
  const rounded = (Math.sign(amount) * paise) / 100;
  return rounded === 0 ? 0 : rounded;
}

// The amount as a number field takes it: plain decimal text with at most two decimals
// ("1500", "0.2", "1234.56").
export function paiseText(amount: number): string {
  return roundToPaise(amount).toFixed(2).replace(/\.?0+$/, "");
}
