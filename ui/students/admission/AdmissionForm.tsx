import { AdmissionFormView } from "./AdmissionFormView";
import { useAdmissionForm } from "./useAdmissionForm";

// The view "Student Admission": enrols one student per submission.
export function AdmissionForm() {
  return <AdmissionFormView form={useAdmissionForm()} />;
}
