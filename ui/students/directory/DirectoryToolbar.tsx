import type { DirectoryFilters, FeeStateFilter } from "./directoryRows";

type DirectoryToolbarProps = {
  filters: DirectoryFilters;
  courses: string[];
  onChange: (filters: DirectoryFilters) => void;
};

const feeStateChoices: { value: FeeStateFilter; label: string }[] = [
  { value: "All", label: "All Fee Status" },
  { value: "Paid", label: "Fully Paid" },
  { value: "Pending", label: "Dues Pending" },
];

export function DirectoryToolbar({ filters, courses, onChange }: DirectoryToolbarProps) {
  return (
    <div className="directory__toolbar">
      <select
        name="courseFilter"
        className="form-input"
        value={filters.course}
        onChange={(event) => onChange({ ...filters, course: event.target.value })}
      >
        <option value="All">All Courses</option>
        {courses.map((course) => (
          <option key={course} value={course}>
            {course}
          </option>
        ))}
      </select>
      <select
        name="feeStateFilter"
        className="form-input"
        value={filters.feeState}
        onChange={(event) => onChange({ ...filters, feeState: event.target.value as FeeStateFilter })}
      >
        {feeStateChoices.map((choice) => (
          <option key={choice.value} value={choice.value}>
            {choice.label}
          </option>
        ))}
      </select>
      <div className="directory__search">
        <i className="fas fa-search" />
        <input
          name="search"
          type="text"
          className="form-input"
          placeholder="Search name, phone..."
          value={filters.search}
          onChange={(event) => onChange({ ...filters, search: event.target.value })}
        />
      </div>
    </div>
  );
}
