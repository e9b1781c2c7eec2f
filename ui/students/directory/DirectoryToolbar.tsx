import { Button, FilterSelect, ListToolbar, SearchInput } from "../../shared/kit";
import type { DirectoryFilters, FeeStateFilter } from "./directoryRows";

type DirectoryToolbarProps = {
  filters: DirectoryFilters;
  courses: string[];
  onChange: (filters: DirectoryFilters) => void;
  // Rows with dues among all rows, whatever the filters.
  duesCount: number;
  onCopyGroupReminder: () => void;
  onExport: () => void;
  exporting: boolean;
};

const feeStateChoices: { value: FeeStateFilter; label: string }[] = [
  { value: "All", label: "All Fee Status" },
  { value: "Paid", label: "Fully Paid" },
  { value: "Pending", label: "Dues Pending" },
];

export function DirectoryToolbar({ filters, courses, onChange, duesCount, onCopyGroupReminder, onExport, exporting }: DirectoryToolbarProps) {
  return (
    <div className="directory__toolbar">
      <ListToolbar>
      <Button tone="success" icon="fas fa-copy" id="directory-group-reminder" onClick={onCopyGroupReminder}>
        {` Copy Group Reminder (${duesCount})`}
      </Button>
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
      <Button tone="dark" icon="fas fa-file-excel" id="directory-export" busy={exporting} onClick={onExport}>
        {" Export"}
      </Button>
      </ListToolbar>
    </div>
  );
}
