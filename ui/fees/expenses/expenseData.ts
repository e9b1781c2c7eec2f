import type { DatabaseHandle } from "../../host";

// The expense vouchers. This ledger is their only writer; the dashboard's total and the
// profit-and-loss report read the same rows.
export type ExpenseRow = {
  id: number;
  amount: number;
  category: string;
  date: string;
  remarks: string | null;
};

export type NewExpense = { amount: number; category: string; date: string; remarks: string };

// The base schema's own shape, column for column: on a database the migration made this
// changes nothing, and on one without the table it gives the same table the migration would.
export const CREATE_EXPENSES_TABLE = `CREATE TABLE IF NOT EXISTS expenses (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    amount REAL NOT NULL,
    category TEXT NOT NULL,
    date TEXT NOT NULL,
    remarks TEXT
)`;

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
