// The payments: one row per receipt, written by the fee desk, deleted with their student by
// the directory, read by the dues board, the directory and the dashboard. Only the host's
// migration creates the table; the statement here states its shape for the pages' own checks.
export type FeeRow = {
  // The receipt number.
  receipt_no: number;
  student_id: number;
  amount: number;
  // "Cash", "UPI" or "Bank Transfer".
  payment_mode: string;
  // A full ISO timestamp in UTC.
  payment_date: string;
  sync_status: string | null;
};

export const CREATE_FEES_TABLE = `CREATE TABLE IF NOT EXISTS fees (
  receipt_no INTEGER PRIMARY KEY AUTOINCREMENT,
  student_id INTEGER,
  amount REAL NOT NULL,
  payment_mode TEXT,
  payment_date TEXT NOT NULL,
  sync_status TEXT DEFAULT 'pending',
  FOREIGN KEY (student_id) REFERENCES students(id)
)`;
