import type { StudentRow } from "../shared/tables/students";

// A students row as the students' views read it: every column may be missing or empty in an
// older database, and the photo is read apart (has_photo says whether one is stored). The
// directory lists these, and hands one to the certificate and the identity card.
export type StudentRecord = Pick<StudentRow, "id"> & {
  [Column in Exclude<keyof StudentRow, "id" | "total_fee">]?: StudentRow[Column] | null;
} & {
    total_fee?: number | string | null;
    has_photo?: number | boolean | null;
    [column: string]: unknown;
  };
