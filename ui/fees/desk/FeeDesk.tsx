import { FeeDeskView } from "./FeeDeskView";
import { useFeeDesk } from "./useFeeDesk";

// The view "Fees Management": collects one payment at a time with its receipt, and lists the
// newest payments for search, reprint, edit and delete.
export function FeeDesk() {
  return <FeeDeskView desk={useFeeDesk()} />;
}
