// The admission form's table and statements.

// The base schema's shape of the students table; on a database the schema set up this changes
// nothing.
export const CREATE_STUDENTS_TABLE = `CREATE TABLE IF NOT EXISTS students (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  full_name TEXT NOT NULL,
  guardian_name TEXT,
  dob TEXT,
  gender TEXT,
  contact_number TEXT NOT NULL,
  whatsapp TEXT,
  address TEXT,
  education TEXT,
  prev_course TEXT,
  medium TEXT DEFAULT 'Hindi',
  category TEXT DEFAULT 'General',
  bpl TEXT DEFAULT 'No',
  disability TEXT DEFAULT 'No',
  course TEXT NOT NULL,
  batch_time TEXT,
  admission_date TEXT NOT NULL,
  total_fee REAL NOT NULL,
  sync_status TEXT DEFAULT 'pending',
  photo TEXT
)`;

export const SELECT_COURSE_CHOICES = "SELECT title, fees FROM courses ORDER BY title ASC";

// The inline creator always files its courses as short-term certificates.
export const INSERT_INLINE_COURSE = "INSERT INTO courses (title, category, duration, fees) VALUES ($1, $2, $3, $4)";

// A new student waits for the next sync pass to upload him.
export const INSERT_STUDENT = `INSERT INTO students (
  full_name, guardian_name, dob, gender, contact_number, whatsapp, address, education, prev_course,
  medium, category, bpl, disability, course, batch_time, admission_date, total_fee, photo, sync_status
) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17, $18, 'pending')`;
