import type { DatabaseHandle } from "../../host";
import type { CourseRow } from "../../shared/tables/courses";
import { parseDecimal } from "../../shared/values";

// The course page's choices and statements; the table itself is in shared/tables/courses.ts.

export const courseCategories = [
  "B.Com. (Computer Science)",
  "B.C.A.",
  "M.Sc. (Computer Science)",
  "PGDCA",
  "Short-term Certificate",
] as const;

export const courseDurations = ["1 Month", "3 Months", "6 Months", "1 Year", "3 Years"] as const;

export const defaultCourseCategory = "Short-term Certificate";
export const defaultCourseDuration = "3 Months";

const selectAllCourses = "SELECT * FROM courses ORDER BY title ASC";
const insertCourse = "INSERT INTO courses (title, category, duration, fees) VALUES ($1, $2, $3, $4)";
const deleteCourse = "DELETE FROM courses WHERE id = $1";

export function selectCourses(db: DatabaseHandle): Promise<CourseRow[]> {
  return db.select<CourseRow>(selectAllCourses);
}

// A title already in the catalogue is refused by the table's UNIQUE constraint.
export async function addCourse(
  db: DatabaseHandle,
  course: { title: string; category: string; duration: string; fees: string },
): Promise<void> {
  await db.execute(insertCourse, [course.title, course.category, course.duration, parseFeeText(course.fees)]);
}

export async function removeCourse(db: DatabaseHandle, id: number): Promise<void> {
  await db.execute(deleteCourse, [id]);
}

// A fee typed into a number field, read as a decimal; text that is no number counts 0.
export const parseFeeText = parseDecimal;
