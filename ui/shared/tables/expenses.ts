import { pageTableStatement } from "./pageTables";
// The expense vouchers: written by the expense ledger alone; the dashboard's total and the
// profit-and-loss report read the same rows.
export type ExpenseRow = {
  id: number;
  amount: number;
  category: string;
  date: string;
  remarks: string | null;
};

// The base schema's own shape, column for column: on a database the migration made this
// changes nothing, and on one without the table it gives the same table the migration would.
export const CREATE_EXPENSES_TABLE = pageTableStatement("expenses");
