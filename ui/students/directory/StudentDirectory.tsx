import { StudentDirectoryView } from "./StudentDirectoryView";
import { useStudentDirectory } from "./useStudentDirectory";

// The view "Student Directory": every student with what he has paid, filtered in the page.
export function StudentDirectory() {
  return <StudentDirectoryView directory={useStudentDirectory()} />;
}
