// What one student-sync post carries, and the texts the sync may write about it.

// A pending students row as the sync reads it; an older database may hold any column empty or
// of another type than the table declares.
export type PendingStudent = {
  id: number;
  full_name?: unknown;
  contact_number?: unknown;
  course?: unknown;
  total_fee?: unknown;
};

// The body of one post: these keys, in this order.
export type StudentSyncRecord = {
  id: number;
  fullName: string | null;
  phone: string | null;
  course: string | null;
  fee: number | null;
};

function textOrNull(value: unknown): string | null {
  return value === null || value === undefined ? null : String(value);
}

// A fee stored as text (an older database) is still sent as a number; one that is no number
// at all is sent as null rather than as a made-up zero.
function numberOrNull(value: unknown): number | null {
  if (value === null || value === undefined || value === "") return null;
  const number = Number(value);
  return Number.isFinite(number) ? number : null;
}

export function toStudentSyncRecord(student: PendingStudent): StudentSyncRecord {
  return {
    id: student.id,
    fullName: textOrNull(student.full_name),
    phone: textOrNull(student.contact_number),
    course: textOrNull(student.course),
    fee: numberOrNull(student.total_fee),
  };
}

// Compact JSON, keys in the record's order.
export function studentSyncBody(student: PendingStudent): string {
  return JSON.stringify(toStudentSyncRecord(student));
}

// The endpoint's address may carry a key of the institute's web application: a failure's text
// names it neither whole nor by its host.
export function withoutEndpointAddress(text: string, endpointUrl: string): string {
  if (endpointUrl === "") return text;
  let host = "";
  try {
    host = new URL(endpointUrl).host;
  } catch {
    // an address that does not parse is removed as it is written
  }
  let cleaned = text.split(endpointUrl).join("the sync endpoint");
  if (host !== "") cleaned = cleaned.split(host).join("the sync endpoint");
  return cleaned;
}
