import styles from "./AttendanceRegister.module.css";

type SheetPromptProps = { icon: string; text: string };

// The line shown in place of the sheet while there is none to mark.
export function SheetPrompt({ icon, text }: SheetPromptProps) {
  return (
    <div className={`attendance-prompt ${styles.prompt}`}>
      <i className={icon} />
      <p>{text}</p>
    </div>
  );
}
