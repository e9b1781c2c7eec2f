import type { DatabaseHandle } from "../../host";
import type { FeeRow } from "../../shared/tables/fees";
import type { StudentRow } from "../../shared/tables/students";
import { numberOf, textOf } from "../../shared/values";
import type { PaymentMode } from "./paymentModes";

// A student as the collect form offers them.
export type FeeStudent = Pick<StudentRow, "id" | "full_name" | "course" | "total_fee">;

// One payment joined with its student, as the desk lists it.
export type FeeTransactionRow = Pick<FeeRow, "receipt_no" | "student_id" | "amount" | "payment_mode" | "payment_date"> &
  Pick<StudentRow, "full_name" | "course" | "total_fee">;

type StoredRow = Record<string, unknown>;

// A student as read: the texts never null and the fee a number (a fee stored as text counts as
// its number, a missing or unreadable one as 0), so the desk draws and sums them as they are.
export function readFeeStudent(row: StoredRow): FeeStudent {
  return { id: numberOf(row.id), full_name: textOf(row.full_name), course: textOf(row.course), total_fee: numberOf(row.total_fee) };
}

// A payment as read, in the same way as its student.
export function readFeeTransaction(row: StoredRow): FeeTransactionRow {
  return {
    receipt_no: numberOf(row.receipt_no),
    student_id: numberOf(row.student_id),
    full_name: textOf(row.full_name),
    course: textOf(row.course),
    amount: numberOf(row.amount),
    payment_mode: textOf(row.payment_mode),
    payment_date: textOf(row.payment_date),
    total_fee: numberOf(row.total_fee),
  };
}

// What the desk shows: the students to choose from and the newest payments.
export type FeeDeskLists = { students: FeeStudent[]; transactions: FeeTransactionRow[] };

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

// Without a fees table the desk still lists the students; the payments then list as none.
export async function loadFeeDesk(db: DatabaseHandle): Promise<FeeDeskLists> {
  const students = await db.select<StoredRow>(selectStudents);
  const transactions = await db.select<StoredRow>(selectTransactions).catch((error: unknown) => {
    console.error("Failed to load the fee desk:", error);
    return [];
  });
  return { students: students.map(readFeeStudent), transactions: transactions.map(readFeeTransaction) };
}

// Everything the student has paid so far; 0 for a student without payments.
export async function selectPaidTotalOf(db: DatabaseHandle, studentId: number): Promise<number> {
  const rows = await db.select<{ paid: unknown }>(selectPaidTotal, [studentId]);
  return numberOf(rows[0]?.paid);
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
