import type { DatabaseHandle } from "../../host";
import { pageTableStatement } from "../../shared/tables/pageTables";

// The enquiry log. Only this view reads or writes it; an enquiry refers to no other table.
export type InquiryRow = {
  id: number;
  candidate_name: string;
  phone_number: string;
  course_interested: string;
  lead_source: string;
  status: string;
  follow_up_date: string | null;
  notes: string | null;
};

const createInquiriesTable = pageTableStatement("erp_inquiries");
// The earliest call first (an enquiry without a date before all), the newest among equal dates.
const selectAllInquiries = "SELECT * FROM erp_inquiries ORDER BY follow_up_date ASC, id DESC";
const insertInquiry = `INSERT INTO erp_inquiries
  (candidate_name, phone_number, course_interested, lead_source, status, follow_up_date, notes)
  VALUES ($1, $2, $3, $4, $5, $6, $7)`;
const updateInquiryStatus = "UPDATE erp_inquiries SET status = $1 WHERE id = $2";
const deleteInquiry = "DELETE FROM erp_inquiries WHERE id = $1";

export type NewInquiry = {
  candidateName: string;
  phoneNumber: string;
  courseInterested: string;
  leadSource: string;
  status: string;
  followUpDate: string;
  notes: string;
};

export async function loadInquiryRows(db: DatabaseHandle): Promise<InquiryRow[]> {
  await db.execute(createInquiriesTable);
  const rows = await db.select<InquiryRow>(selectAllInquiries);
  return Array.isArray(rows) ? rows : [];
}

export async function addInquiry(db: DatabaseHandle, inquiry: NewInquiry): Promise<void> {
  await db.execute(insertInquiry, [
    inquiry.candidateName,
    inquiry.phoneNumber,
    inquiry.courseInterested,
    inquiry.leadSource,
    inquiry.status,
    inquiry.followUpDate,
    inquiry.notes,
  ]);
}

export async function changeInquiryStatus(db: DatabaseHandle, id: number, status: string): Promise<void> {
  await db.execute(updateInquiryStatus, [status, id]);
}

export async function removeInquiry(db: DatabaseHandle, id: number): Promise<void> {
  await db.execute(deleteInquiry, [id]);
}
