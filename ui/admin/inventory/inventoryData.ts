import type { DatabaseHandle } from "../../host";
import { pageTableStatement } from "../../shared/tables/pageTables";

// The stock items' table and statements; no other view reads this table.

export type InventoryRow = {
  id: number;
  item_name: string;
  category: string;
  quantity: number;
  min_threshold: number;
  [column: string]: unknown;
};

export type StockReceipt = { item_name: string; category: string; quantity: number; min_threshold: number };

const createInventoryTable = pageTableStatement("erp_inventory");
const selectAllItems = "SELECT * FROM erp_inventory ORDER BY item_name ASC";
// A receipt adds inside the database, so two receipts never lose each other; an existing
// item keeps the category it was created with.
const receiveItem = `INSERT INTO erp_inventory (item_name, category, quantity, min_threshold) VALUES ($1, $2, $3, $4)
  ON CONFLICT(item_name) DO UPDATE SET quantity = quantity + excluded.quantity, min_threshold = excluded.min_threshold`;
// One step on the stored quantity, not on the one shown: quick clicks each count, a receipt
// that arrived meanwhile is kept, and a step below zero changes no row.
const stepItem = "UPDATE erp_inventory SET quantity = quantity + $1 WHERE id = $2 AND quantity + $1 >= 0";
const deleteItem = "DELETE FROM erp_inventory WHERE id = $1";

export async function loadInventoryRows(db: DatabaseHandle): Promise<InventoryRow[]> {
  await db.execute(createInventoryTable);
  const rows = await db.select<InventoryRow>(selectAllItems);
  return Array.isArray(rows) ? rows : [];
}

export async function receiveStockRow(db: DatabaseHandle, receipt: StockReceipt): Promise<void> {
  await db.execute(receiveItem, [receipt.item_name, receipt.category, receipt.quantity, receipt.min_threshold]);
}

// Answers false when the step was refused because the stored quantity would go below zero
// (or the item is gone).
export async function stepStockRow(db: DatabaseHandle, id: number, step: 1 | -1): Promise<boolean> {
  const result = await db.execute(stepItem, [step, id]);
  return result.rowsAffected > 0;
}

export async function removeStockRow(db: DatabaseHandle, id: number): Promise<void> {
  await db.execute(deleteItem, [id]);
}
