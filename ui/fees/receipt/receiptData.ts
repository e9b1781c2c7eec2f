// One payment as the receipt shows it, made by the fee desk after a collection or a reprint.
export type ReceiptData = {
  receiptNo: number;
  studentId: number;
  studentName: string;
  course: string;
  amount: number;
  // What the student still owes; negative after an overpayment.
  balance: number;
  paymentMode: string;
  // The payment's UTC timestamp as stored.
  date: string;
};
