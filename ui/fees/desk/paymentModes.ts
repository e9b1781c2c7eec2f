// The three ways a fee is paid. The stored value is what lists, badges and the receipt show;
// the forms and the list's filter show their own labels for it.
export type PaymentMode = "Cash" | "UPI" | "Bank Transfer";

export type PaymentModeOption = { value: PaymentMode; formLabel: string; filterLabel: string };

export const paymentModes: readonly PaymentModeOption[] = [
  { value: "Cash", formLabel: "Cash", filterLabel: "Cash Only" },
  { value: "UPI", formLabel: "UPI / PhonePe", filterLabel: "UPI Only" },
  { value: "Bank Transfer", formLabel: "Bank Transfer", filterLabel: "Bank Transfer" },
];

export const defaultPaymentMode: PaymentMode = "Cash";

// The list's filter: one of the stored values, or every payment.
export type ModeFilter = PaymentMode | "All";
export const allModesLabel = "All Modes";
