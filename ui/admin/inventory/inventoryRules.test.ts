import { describe, expect, test } from "vitest";
import type { InventoryRow } from "./inventoryData";
import { filterInventory, inventoryTotals, parseStockCount, parseThreshold, stepAllowed, stockBadge, stockReceipt, stockState } from "./inventoryRules";

describe("typed counts", () => {
  test.each([
    ["10", 10, 10],
    ["2.5", 2, 2],
    ["-3", -3, -3],
    ["+4", 4, 4],
    ["12abc", 12, 12],
    ["abc", 0, 5],
    ["", 0, 5],
    ["0", 0, 5],
    ["-0.5", 0, 5],
  ])("%j counts %d, as a threshold %d", (text, count, threshold) => {
    expect(parseStockCount(text)).toBe(count);
    expect(parseThreshold(text)).toBe(threshold);
  });

  test("a receipt trims the name and refuses a count too large to be one", () => {
    expect(stockReceipt({ item_name: "  USB Mouse ", category: "Hardware", quantity: "3", min_threshold: "0" })).toEqual({
      item_name: "USB Mouse",
      category: "Hardware",
      quantity: 3,
      min_threshold: 5,
    });
    expect(stockReceipt({ item_name: "x", category: "Hardware", quantity: "10000000000", min_threshold: "5" })).toBeNull();
    expect(stockReceipt({ item_name: "x", category: "Hardware", quantity: "1", min_threshold: "-10000000000" })).toBeNull();
  });
});

describe("stock states and badges", () => {
  test.each([
    [0, 5, "out", "Out of Stock", "#991b1b"],
    [5, 5, "low", "5 Low Stock", "#92400e"],
    [1, 5, "low", "1 Low Stock", "#92400e"],
    [6, 5, "available", "6 Available", "#15803d"],
    [-2, 5, "available", "-2 Available", "#15803d"],
    [0, 0, "out", "Out of Stock", "#991b1b"],
  ])("q = %d, m = %d is %s", (quantity, threshold, state, text, color) => {
    expect(stockState(quantity, threshold)).toBe(state);
    expect(stockBadge(quantity, threshold)).toEqual({ text, colours: expect.objectContaining({ color }) });
  });

  test("the totals count all rows, and only low (not out-of-stock) items as warnings", () => {
    const rows = [
      { id: 1, item_name: "A", category: "Hardware", quantity: 0, min_threshold: 5 },
      { id: 2, item_name: "B", category: "Hardware", quantity: 5, min_threshold: 5 },
      { id: 3, item_name: "C", category: "Books & Study Material", quantity: 6, min_threshold: 5 },
      { id: 4, item_name: "D", category: "Hardware", quantity: -2, min_threshold: 5 },
    ] as InventoryRow[];
    expect(inventoryTotals(rows)).toEqual({ totalItems: 9, lowStock: 1 });
    expect(filterInventory(rows, "books").map((row) => row.item_name)).toEqual(["C"]);
    expect(filterInventory(rows, "").length).toBe(4);
  });
});

test.each([
  [0, -1, false],
  [0, 1, true],
  [1, -1, true],
  [-1, 1, true],
  [-1, -1, false],
  [-2, 1, false],
] as const)("from %d a step of %d is allowed: %s", (quantity, step, allowed) => {
  expect(stepAllowed(quantity, step)).toBe(allowed);
});
