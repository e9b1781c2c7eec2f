import { formatRupees } from "../../shared/format";
import { InstituteProfile } from "../../shared/pageSettings";

type Institute = { instituteName: string; townName: string };

// The fee notice a clerk pastes into a message to the student. The asterisks are the
// messenger's bold marks and belong to the text.
export function buildFeeNotice(
  row: { full_name: string | null; course: string | null },
  dues: number,
  institute: Institute = InstituteProfile,
): string {
  return [
    `📢 *FEE NOTICE - ${institute.instituteName}*`,
    "",
    `Dear *${row.full_name ?? ""}*,`,
    `This is a friendly notification regarding your pending installment for the *${row.course ?? ""}* curriculum track. `,
    "",
    ` Outstanding Balance: *${formatRupees(dues)}*`,
    "",
    "Kindly process the balance at the center help desk via UPI or Cash at your earliest convenience.",
    "",
    "Thank you,",
    "Office Administration",
    `${institute.instituteName} (${institute.townName})`,
  ].join("\n");
}
