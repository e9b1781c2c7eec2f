import { memo } from "react";
import { DataTable, IconButton, Figure } from "../../shared/kit";
import type { Column } from "../../shared/kit";
import { formatRupees } from "../../shared/format";
import { numberOf, textOf, textOr } from "../../shared/values";
import type { CourseRow } from "../../shared/tables/courses";
import styles from "./CourseCatalogTable.module.css";

type CourseCatalogTableProps = {
  courses: readonly CourseRow[];
  onDelete: (course: CourseRow) => void;
};

export const CourseCatalogTable = memo(function CourseCatalogTable({ courses, onDelete }: CourseCatalogTableProps) {
  const columns: Column<CourseRow>[] = [
    {
      header: "COURSE TITLE",
      cell: (course) => (
        <>
          <strong className="course-title">{textOf(course.title)}</strong>
          <div className={styles.duration}>
            <i className="far fa-clock" /> <span className="course-duration">{textOr(course.duration, "Not Set")}</span>
          </div>
        </>
      ),
    },
    { header: "CATEGORY", cell: (course) => <span className="course-category">{textOr(course.category, "Legacy Course")}</span> },
    { header: "FEES", nowrap: true, cell: (course) => <Figure className="course-fees">{formatRupees(numberOf(course.fees))}</Figure> },
    {
      header: "ACTION",
      pinned: 48,
      nowrap: true,
      cell: (course) => <IconButton icon="fas fa-trash-alt" label="Delete Course" tone="red" onClick={() => onDelete(course)} />,
    },
  ];
  return (
    <DataTable
      className="course-roster"
      columns={columns}
      rows={courses}
      rowKey={(course) => course.id}
      rowProps={(course) => ({ "data-course-id": course.id })}
      emptyText="No active course blueprints found in the system."
    />
  );
});
