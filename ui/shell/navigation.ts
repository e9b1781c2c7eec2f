import type { AccountRole } from "../shared/accounts";

// Every view key of the page; each is also the title of its page.
export type ViewKey =
  | "Dashboard"
  | "Backup Settings"
  | "Student Admission"
  | "Student Directory"
  | "Fees Management"
  | "Fee Defaulters"
  | "Financial Reports"
  | "Expenses"
  | "Course Management"
  | "Batch Scheduling"
  | "Syllabus Tracker"
  | "Attendance"
  | "Placements"
  | "Exam & Marks"
  | "Inquiries"
  | "Inventory"
  | "Lab Monitor"
  | "Task Desk"
  | "Staff Management"
  | "System Users";

export type SectionKey = "Academics" | "Finance" | "Administration";

export type NavEntry = {
  viewKey: ViewKey;
  // As displayed after the icon, with its leading blank.
  label: string;
  icon: string;
  roles: readonly AccountRole[];
};

export type NavSection = {
  title: string;
  toggleKey: SectionKey;
  initiallyOpen: boolean;
  entries: readonly NavEntry[];
};

const all: readonly AccountRole[] = ["Admin", "Receptionist", "Accountant", "Teacher"];

// The one role table of the page: it decides both what the menu offers a role and which views
// the page area will mount for it.
export const topEntry: NavEntry = { viewKey: "Dashboard", label: "Dashboard", icon: "fas fa-chart-line", roles: ["Admin"] };

export const navSections: readonly NavSection[] = [
  {
    title: "Academic Core",
    toggleKey: "Academics",
    initiallyOpen: true,
    entries: [
      { viewKey: "Student Admission", label: " Admission Form", icon: "fas fa-user-plus", roles: ["Admin", "Receptionist"] },
      { viewKey: "Student Directory", label: " Student Directory", icon: "fas fa-users", roles: ["Admin", "Receptionist", "Teacher"] },
      { viewKey: "Batch Scheduling", label: " Batch Timetable", icon: "fas fa-calendar-alt", roles: ["Admin", "Receptionist", "Teacher"] },
      { viewKey: "Syllabus Tracker", label: " Syllabus Progress", icon: "fas fa-route", roles: ["Admin", "Teacher"] },
      { viewKey: "Attendance", label: " Attendance Register", icon: "fas fa-calendar-check", roles: ["Admin", "Receptionist", "Teacher"] },
      { viewKey: "Placements", label: " Placement Tracker", icon: "fas fa-graduation-cap", roles: ["Admin", "Receptionist", "Teacher"] },
      { viewKey: "Exam & Marks", label: " Exam & Question Bank", icon: "fas fa-award", roles: ["Admin", "Teacher"] },
    ],
  },
  {
    title: "Financial Control",
    toggleKey: "Finance",
    initiallyOpen: false,
    entries: [
      { viewKey: "Fees Management", label: " Fees Ledger", icon: "fas fa-wallet", roles: ["Admin", "Accountant"] },
      { viewKey: "Fee Defaulters", label: " Dues Tracker", icon: "fas fa-bell", roles: ["Admin", "Accountant"] },
      { viewKey: "Financial Reports", label: " Financial Reports", icon: "fas fa-chart-bar", roles: ["Admin", "Accountant"] },
      { viewKey: "Expenses", label: " Expenses", icon: "fas fa-file-invoice-dollar", roles: ["Admin", "Accountant"] },
    ],
  },
  {
    title: "Administration & HR",
    toggleKey: "Administration",
    initiallyOpen: false,
    entries: [
      { viewKey: "Inquiries", label: " Inquiries & Leads", icon: "fas fa-clipboard-list", roles: ["Admin", "Receptionist"] },
      { viewKey: "Inventory", label: " Inventory", icon: "fas fa-boxes", roles: ["Admin", "Receptionist"] },
      { viewKey: "Lab Monitor", label: " Lab Workstations", icon: "fas fa-desktop", roles: ["Admin", "Receptionist", "Teacher"] },
      { viewKey: "Task Desk", label: " Operations Task Desk", icon: "fas fa-tasks", roles: all },
      { viewKey: "Course Management", label: " Setup Courses", icon: "fas fa-book-open", roles: ["Admin"] },
      { viewKey: "Staff Management", label: " Staff Management", icon: "fas fa-user-tie", roles: ["Admin"] },
      { viewKey: "System Users", label: " User Accounts", icon: "fas fa-user-shield", roles: ["Admin"] },
      { viewKey: "Backup Settings", label: " Database Backups", icon: "fas fa-database", roles: ["Admin"] },
    ],
  },
];

export type SectionFlags = Record<SectionKey, boolean>;

export function initialSectionFlags(): SectionFlags {
  return Object.fromEntries(navSections.map((section) => [section.toggleKey, section.initiallyOpen])) as SectionFlags;
}

// Every entry in display order: the top entry, then each section's entries.
export const allNavEntries: readonly NavEntry[] = [topEntry, ...navSections.flatMap((section) => section.entries)];

// A role sees an entry when the entry lists it, compared as exact text.
export function entryAllows(entry: NavEntry, role: string): boolean {
  return (entry.roles as readonly string[]).includes(role);
}

// The page area mounts a view only for the roles its menu entry lists.
export function roleMayOpen(role: string, viewKey: ViewKey): boolean {
  const entry = allNavEntries.find((candidate) => candidate.viewKey === viewKey);
  return entry !== undefined && entryAllows(entry, role);
}

// Where a role lands after sign-in: the administrator on "Dashboard", everyone else on
// "Student Directory", as long as the role may open that view and this build has it; otherwise
// the first view the role's menu offers among those this build has. A role the menu offers
// nothing keeps the usual key, under which nothing mounts.
export function landingViewFor(role: string, isAvailable: (viewKey: ViewKey) => boolean): ViewKey {
  const usual: ViewKey = role === "Admin" ? "Dashboard" : "Student Directory";
  if (roleMayOpen(role, usual) && isAvailable(usual)) return usual;
  const first = allNavEntries.find((entry) => entryAllows(entry, role) && isAvailable(entry.viewKey));
  return first ? first.viewKey : usual;
}
