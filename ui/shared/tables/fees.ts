// The payments: one row per receipt, written by the fee desk, deleted with their student by
// the directory, read by the dues board, the directory and the dashboard. Only the host's
// migration creates the table (src/app/schema_migrations.cpp).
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
