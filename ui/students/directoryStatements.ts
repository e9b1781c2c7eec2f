// The student directory's statements.

export const SELECT_DIRECTORY_STUDENTS = "SELECT * FROM students ORDER BY id DESC";
export const SELECT_DIRECTORY_PAYMENTS = "SELECT * FROM fees";

// Every saved edit marks the student for the next sync pass, even when nothing changed.
export const UPDATE_STUDENT = `UPDATE students SET full_name=$1, guardian_name=$2, dob=$3, gender=$4,
  contact_number=$5, whatsapp=$6, address=$7, education=$8, prev_course=$9, medium=$10, category=$11,
  bpl=$12, disability=$13, course=$14, batch_time=$15, admission_date=$16, total_fee=$17, photo=$18,
  sync_status='pending' WHERE id=$19`;

// One text, one transaction: the payments go only if the student goes too. A failing student
// delete rolls the payments' delete back with it.
export const DELETE_STUDENT_WITH_PAYMENTS =
  "BEGIN; DELETE FROM fees WHERE student_id = $1; DELETE FROM students WHERE id = $1; COMMIT;";
