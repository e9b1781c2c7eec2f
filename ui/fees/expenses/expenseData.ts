import type { DatabaseHandle } from "../../host";
import { CREATE_EXPENSES_TABLE, type ExpenseRow } from "../../shared/tables/expenses";

export type { ExpenseRow };

export type NewExpense = { amount: number; category: string; date: string; remarks: string };

// Newest day first; among vouchers of one day the one entered later first.
const selectAllExpenses = "SELECT * FROM expenses ORDER BY date DESC, id DESC";

const insertExpense = "INSERT INTO expenses (amount, category, date, remarks) VALUES ($1, $2, $3, $4)";

const deleteExpense = "DELETE FROM expenses WHERE id = $1";

// Every voucher, without a limit: the totals count all of them.
export async function selectExpenses(db: DatabaseHandle): Promise<ExpenseRow[]> {
  await db.execute(CREATE_EXPENSES_TABLE);
  return db.select<ExpenseRow>(selectAllExpenses);
}

export async function recordExpense(db: DatabaseHandle, expense: NewExpense): Promise<void> {
  await db.execute(insertExpense, [expense.amount, expense.category, expense.date, expense.remarks]);
}

export async function removeExpense(db: DatabaseHandle, id: number): Promise<void> {
  await db.execute(deleteExpense, [id]);
}
