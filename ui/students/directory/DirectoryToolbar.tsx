import { FilterSelect, ListToolbar, SearchInput } from "../../shared/kit";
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
      <ListToolbar>
      <FilterSelect
        name="courseFilter"
        label="Course"
        value={filters.course}
        options={[{ value: "All", label: "All Courses" }, ...courses]}
        onChange={(course) => onChange({ ...filters, course })}
      />
      <FilterSelect
        name="feeStateFilter"
        label="Fee status"
        value={filters.feeState}
        options={feeStateChoices}
        onChange={(feeState) => onChange({ ...filters, feeState: feeState as FeeStateFilter })}
      />
      <SearchInput name="search" placeholder="Search name, phone..." value={filters.search} onChange={(search) => onChange({ ...filters, search })} />
      </ListToolbar>
    </div>
  );
}
