import type { DatabaseHandle } from "../../host";
import type { PaymentMode } from "./paymentModes";

// A student as the collect form offers them.
export type FeeStudent = { id: number; full_name: string; course: string; total_fee: number };

// One payment joined with its student, as the desk lists it.
export type FeeTransactionRow = {
  receipt_no: number;
  student_id: number;
  full_name: string;
  course: string;
  amount: number;
  payment_mode: string;
  payment_date: string;
  total_fee: number;
};

const selectStudents = "SELECT id, full_name, course, total_fee FROM students ORDER BY full_name ASC";

// The newest 500 payments only: search and filter work over these rows in the page.
const selectTransactions = `SELECT f.receipt_no, f.student_id, s.full_name, s.course, f.amount,
       f.payment_mode, f.payment_date, s.total_fee
  FROM fees f INNER JOIN students s ON f.student_id = s.id
  ORDER BY f.receipt_no DESC
  LIMIT 500`;

const selectPaidTotal = "SELECT COALESCE(SUM(amount), 0) as paid FROM fees WHERE student_id = $1";

const insertPayment =
  "INSERT INTO fees (student_id, amount, payment_mode, payment_date, sync_status) VALUES ($1, $2, $3, $4, 'pending')";

const updatePayment = "UPDATE fees SET amount = $1, payment_mode = $2, sync_status = 'pending' WHERE receipt_no = $3";

const deletePayment = "DELETE FROM fees WHERE receipt_no = $1";

export function selectFeeStudents(db: DatabaseHandle): Promise<FeeStudent[]> {
  return db.select<FeeStudent>(selectStudents);
}

export function selectFeeTransactions(db: DatabaseHandle): Promise<FeeTransactionRow[]> {
  return db.select<FeeTransactionRow>(selectTransactions);
}

// Everything the student has paid so far; 0 for a student without payments.
export async function selectPaidTotalOf(db: DatabaseHandle, studentId: number): Promise<number> {
  const rows = await db.select<{ paid: number }>(selectPaidTotal, [studentId]);
  return Number(rows[0]?.paid ?? 0);
}

// Records one payment and answers its receipt number.
export async function recordPayment(
  db: DatabaseHandle,
  payment: { studentId: number; amount: number; mode: PaymentMode; timestamp: string },
): Promise<number> {
  const result = await db.execute(insertPayment, [payment.studentId, payment.amount, payment.mode, payment.timestamp]);
  return result.lastInsertId;
}

export async function changePayment(db: DatabaseHandle, receiptNo: number, amount: number, mode: string): Promise<void> {
  await db.execute(updatePayment, [amount, mode, receiptNo]);
}

export async function removePayment(db: DatabaseHandle, receiptNo: number): Promise<void> {
  await db.execute(deletePayment, [receiptNo]);
}
