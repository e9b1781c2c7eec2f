// The student directory's statements.

// Every column but the photo, which is most of a row's bytes: the list reads it only for the
// avatars on screen and the profile or edit form that is open (see SELECT_STUDENT_PHOTOS).
export const SELECT_DIRECTORY_STUDENTS = `SELECT id, full_name, guardian_name, dob, gender, contact_number, whatsapp,
  address, education, prev_course, medium, category, bpl, disability, course, batch_time, admission_date,
  total_fee, sync_status, (photo IS NOT NULL AND photo <> '') AS has_photo
  FROM students ORDER BY id DESC`;
export const SELECT_DIRECTORY_PAYMENTS = "SELECT student_id, amount FROM fees";

// The photos of a few students, named by a JSON array of their ids.
export const SELECT_STUDENT_PHOTOS = "SELECT id, photo FROM students WHERE id IN (SELECT value FROM json_each($1))";

// Every saved edit marks the student for the next sync pass, even when nothing changed. A
// photo of NULL keeps the stored one: the draft carries a photo only when a new one was picked.
export const UPDATE_STUDENT = `UPDATE students SET full_name=$1, guardian_name=$2, dob=$3, gender=$4,
  contact_number=$5, whatsapp=$6, address=$7, education=$8, prev_course=$9, medium=$10, category=$11,
  bpl=$12, disability=$13, course=$14, batch_time=$15, admission_date=$16, total_fee=$17, photo=COALESCE($18, photo),
  sync_status='pending' WHERE id=$19`;

// One text, one transaction: the payments go only if the student goes too. A failing student
// delete rolls the payments' delete back with it.
export const DELETE_STUDENT_WITH_PAYMENTS =
  "BEGIN; DELETE FROM fees WHERE student_id = $1; DELETE FROM students WHERE id = $1; COMMIT;";
