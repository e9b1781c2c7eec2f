-- Every table the page's views create for themselves, as they create it. The page runs each
-- statement from this text, and the host compares a restored file's definitions with it, so a
-- table changed here is changed for both. Each statement ends with a semicolon, and no other
-- semicolon stands in the text.

-- The students, written by the admission form and the directory: the host's first migration
-- gives the same table.
CREATE TABLE IF NOT EXISTS students (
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
);

-- Scheduled batches, the very shape the host's first migration gives the table.
CREATE TABLE IF NOT EXISTS batches (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  batch_name TEXT NOT NULL,
  course TEXT NOT NULL,
  teacher TEXT NOT NULL,
  room TEXT NOT NULL,
  start_time TEXT NOT NULL,
  end_time TEXT NOT NULL,
  days TEXT NOT NULL
);

-- Expense vouchers, the base schema's own shape column for column.
CREATE TABLE IF NOT EXISTS expenses (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    amount REAL NOT NULL,
    category TEXT NOT NULL,
    date TEXT NOT NULL,
    remarks TEXT
);

-- The course catalogue as the base schema has it. A broken table is moved aside and replaced
-- by this one, which is why it has no IF NOT EXISTS.
CREATE TABLE courses (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT UNIQUE NOT NULL,
  category TEXT NOT NULL,
  duration TEXT NOT NULL,
  fees REAL NOT NULL
);

-- The sign-in accounts.
CREATE TABLE IF NOT EXISTS erp_users (id INTEGER PRIMARY KEY AUTOINCREMENT, username TEXT UNIQUE NOT NULL, password TEXT NOT NULL, staff_name TEXT NOT NULL, role TEXT NOT NULL);

-- The staff register.
CREATE TABLE IF NOT EXISTS staff (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  role TEXT NOT NULL,
  contact_number TEXT,
  salary REAL NOT NULL DEFAULT 0,
  joining_date TEXT NOT NULL
);

-- The internal task board.
CREATE TABLE IF NOT EXISTS erp_tasks (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT NOT NULL,
  priority TEXT NOT NULL,
  assigned_to TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'Pending',
  notes TEXT,
  created_by TEXT NOT NULL
);

-- The stock inventory.
CREATE TABLE IF NOT EXISTS erp_inventory (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  item_name TEXT UNIQUE NOT NULL,
  category TEXT NOT NULL,
  quantity INTEGER NOT NULL DEFAULT 0,
  min_threshold INTEGER NOT NULL DEFAULT 5
);

-- The lab workstations, one row per seat.
CREATE TABLE IF NOT EXISTS erp_labs (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  lab_name TEXT NOT NULL,
  system_code TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'Available',
  assigned_student TEXT,
  UNIQUE(lab_name, system_code)
);

-- Enquiries and leads.
CREATE TABLE IF NOT EXISTS erp_inquiries (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  candidate_name TEXT NOT NULL,
  phone_number TEXT NOT NULL,
  course_interested TEXT NOT NULL,
  lead_source TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'Open',
  follow_up_date TEXT,
  notes TEXT
);

-- The attendance register: one mark per student, course and day.
CREATE TABLE IF NOT EXISTS attendance (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  student_id INTEGER NOT NULL,
  course TEXT NOT NULL,
  date TEXT NOT NULL,
  status TEXT NOT NULL,
  UNIQUE(student_id, course, date)
);

-- A course's absences and a day's marks, found without reading every mark. IF NOT EXISTS, so
-- a file made before these indexes gets them when the register is next opened, and a backup
-- is one of this program's with or without them.
CREATE INDEX IF NOT EXISTS idx_attendance_course_status ON attendance (course, status, student_id);

CREATE INDEX IF NOT EXISTS idx_attendance_course_date ON attendance (course, date);

-- Exams.
CREATE TABLE IF NOT EXISTS erp_exams (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  exam_name TEXT NOT NULL,
  course_title TEXT NOT NULL,
  max_marks INTEGER NOT NULL,
  exam_date TEXT NOT NULL
);

-- One mark per exam and student.
CREATE TABLE IF NOT EXISTS erp_exam_marks (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  exam_id INTEGER NOT NULL,
  student_id INTEGER NOT NULL,
  marks_obtained REAL NOT NULL,
  grade TEXT NOT NULL,
  status TEXT NOT NULL,
  UNIQUE(exam_id, student_id)
);

-- Syllabus topics ticked per batch.
CREATE TABLE IF NOT EXISTS erp_syllabus_tracker (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  batch_id INTEGER NOT NULL,
  topic_name TEXT NOT NULL,
  is_completed INTEGER NOT NULL DEFAULT 0,
  UNIQUE(batch_id, topic_name)
);

-- Placements, one per student.
CREATE TABLE IF NOT EXISTS erp_placements (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  student_id INTEGER UNIQUE NOT NULL,
  company_name TEXT NOT NULL,
  designation TEXT NOT NULL,
  package_ctc REAL NOT NULL DEFAULT 0,
  placement_date TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'Selected'
);
