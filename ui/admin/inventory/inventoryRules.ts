import { textLimits, type FieldRules } from "../../shared/fieldChecks";
import { containsFolded, numberOf } from "../../shared/values";
import type { InventoryRow, StockReceipt } from "./inventoryData";

export const inventoryCategories = ["Hardware", "Books & Study Material", "Office Stationery", "Lab Assets", "Miscellaneous"] as const;

export type StockDraft = { item_name: string; category: string; quantity: string; min_threshold: string };

// What each field takes, for the field and for the save.
export const stockFieldRules = {
  item_name: { fieldName: "Item Label Description", maxLength: textLimits.shortText },
} as const satisfies FieldRules<StockDraft>;

export const emptyStockDraft: StockDraft = { item_name: "", category: "Hardware", quantity: "", min_threshold: "5" };

const defaultThreshold = 5;
// Counts beyond this are refused rather than stored: they are typing slips, and far larger
// ones would no longer be exact whole numbers on the way to the database.
export const maxStockCount = 1_000_000_000;

// A typed count read from its leading digits with an optional sign ("2.5" counts 2); 0 when
// nothing can be read.
export function parseStockCount(text: string): number {
  const count = Number.parseInt(text, 10);
  // "-0.5" reads as -0, which would be drawn and stored as a signed zero.
  return Number.isFinite(count) && count !== 0 ? count : 0;
}

// The threshold read the same way, 5 in place of 0 or of text that cannot be read.
export function parseThreshold(text: string): number {
  return parseStockCount(text) || defaultThreshold;
}

// The values a receipt writes, or null when a count is too large to be one.
export function stockReceipt(draft: StockDraft): StockReceipt | null {
  const quantity = parseStockCount(draft.quantity);
  const min_threshold = parseThreshold(draft.min_threshold);
  if (Math.abs(quantity) > maxStockCount || Math.abs(min_threshold) > maxStockCount) return null;
  return { item_name: draft.item_name.trim(), category: draft.category, quantity, min_threshold };
}

export type StockState = "out" | "low" | "available";

// Out at exactly 0, low from 1 up to the threshold itself, available above it and (for a stock
// taken below zero by a negative receipt) below zero.
export function stockState(quantity: number, threshold: number): StockState {
  if (quantity === 0) return "out";
  if (quantity > 0 && quantity <= threshold) return "low";
  return "available";
}

const badges: Record<StockState, { suffix: string | null; colours: { background: string; color: string } }> = {
  out: { suffix: null, colours: { background: "#fee2e2", color: "#991b1b" } },
  low: { suffix: " Low Stock", colours: { background: "#fef3c7", color: "#92400e" } },
  available: { suffix: " Available", colours: { background: "#dcfce7", color: "#15803d" } },
};

export function stockBadge(quantity: number, threshold: number): { text: string; colours: { background: string; color: string } } {
  const badge = badges[stockState(quantity, threshold)];
  return { text: badge.suffix === null ? "Out of Stock" : `${quantity}${badge.suffix}`, colours: badge.colours };
}

// The step a button may take from the quantity shown; false when it would go below zero.
export function stepAllowed(quantity: number, step: 1 | -1): boolean {
  return quantity + step >= 0;
}

// Over every row, never over the searched list.
export function inventoryTotals(rows: readonly InventoryRow[]): { totalItems: number; lowStock: number } {
  let totalItems = 0;
  let lowStock = 0;
  for (const row of rows) {
    const quantity = numberOf(row.quantity);
    totalItems += quantity;
    if (stockState(quantity, numberOf(row.min_threshold)) === "low") lowStock++;
  }
  return { totalItems, lowStock };
}

export function filterInventory(rows: readonly InventoryRow[], search: string): InventoryRow[] {
  return rows.filter((row) => containsFolded(row.item_name, search) || containsFolded(row.category, search));
}
