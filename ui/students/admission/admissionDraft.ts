import { textLimits, type FieldRules } from "../../shared/fieldChecks";
import type { CourseChoice } from "./admissionData";
import { defaultBatchTimeSlot } from "./batchTimeSlots";

export type AdmissionDraft = {
  photo: string;
  full_name: string;
  guardian_name: string;
  dob: string;
  gender: string;
  contact_number: string;
  whatsapp: string;
  address: string;
  education: string;
  prev_course: string;
  medium: string;
  category: string;
  bpl: string;
  disability: string;
  course: string;
  batch_time: string;
  admission_date: string;
  total_fee: string;
};

// What each field takes, for the field and for the save.
export const admissionFieldRules = {
  full_name: { fieldName: "Candidate Full Name", maxLength: textLimits.name },
  guardian_name: { fieldName: "Father / Husband Name", maxLength: textLimits.name },
  dob: { fieldName: "Date of Birth", span: "birth" },
  contact_number: { fieldName: "Primary Contact Phone", maxLength: textLimits.phone },
  whatsapp: { fieldName: "WhatsApp Mobile Number", maxLength: textLimits.phone },
  address: { fieldName: "Full Permanent Address", maxLength: textLimits.address },
  education: { fieldName: "Highest Qualification", maxLength: textLimits.shortText },
  prev_course: { fieldName: "Prior Computer Knowledge", maxLength: textLimits.shortText },
  admission_date: { fieldName: "Admission Log Date", span: "record" },
} as const satisfies FieldRules<AdmissionDraft>;

export const genderChoices = ["Male", "Female", "Other"] as const;
export const mediumChoices = ["Hindi", "English"] as const;
export const socialCategoryChoices = ["General", "OBC", "SC", "ST"] as const;
export const yesNoChoices = ["No", "Yes"] as const;

// A stored fee in its shortest decimal form (4500, 4500.5), as the fee field shows it.
export function feeText(fees: unknown): string {
  if (fees === null || fees === undefined || fees === "") return "";
  return String(fees);
}

// A fee field's text read as a decimal number; text that is no number is stored as 0.
export function readFee(text: string): number {
  const fee = Number.parseFloat(text);
  return Number.isFinite(fee) ? fee : 0;
}

export function courseDefaults(courses: readonly CourseChoice[]): Pick<AdmissionDraft, "course" | "total_fee"> {
  const first = courses[0];
  return first ? { course: first.title, total_fee: feeText(first.fees) } : { course: "", total_fee: "" };
}

export function emptyAdmissionDraft(courses: readonly CourseChoice[], today: string): AdmissionDraft {
  return {
    photo: "",
    full_name: "",
    guardian_name: "",
    dob: "",
    gender: "Male",
    contact_number: "",
    whatsapp: "",
    address: "",
    education: "",
    prev_course: "",
    medium: "Hindi",
    category: "General",
    bpl: "No",
    disability: "No",
    batch_time: defaultBatchTimeSlot,
    admission_date: today,
    ...courseDefaults(courses),
  };
}

// Choosing a course fills its fee; the empty entry empties it. A fee typed by hand is replaced.
export function chooseCourse(draft: AdmissionDraft, title: string, courses: readonly CourseChoice[]): AdmissionDraft {
  const course = courses.find((choice) => choice.title === title);
  return { ...draft, course: title, total_fee: course ? feeText(course.fees) : "" };
}

// The enrolment's values in the order of the insert's parameters $1 to $18.
export function enrolmentValues(draft: AdmissionDraft): unknown[] {
  const primaryPhone = draft.contact_number.trim();
  const whatsapp = draft.whatsapp.trim();
  return [
    draft.full_name.trim(),
    draft.guardian_name.trim(),
    draft.dob,
    draft.gender,
    primaryPhone,
    whatsapp === "" ? primaryPhone : whatsapp,
    draft.address.trim(),
    draft.education.trim(),
    draft.prev_course.trim(),
    draft.medium,
    draft.category,
    draft.bpl,
    draft.disability,
    draft.course,
    draft.batch_time,
    draft.admission_date,
    readFee(draft.total_fee),
    draft.photo,
  ];
}
