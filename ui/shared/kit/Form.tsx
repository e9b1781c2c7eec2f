import { memo, useEffect, useId, useLayoutEffect, useMemo, useRef, useState } from "react";
import type { ButtonHTMLAttributes, CSSProperties, ReactNode, RefObject } from "react";
import { dateBounds, dateRangeRefusal, localIsoDate, type DateSpan } from "../dateRange";
import { firstColumnWidth, needsWholeRow } from "./fieldFit";
import { stepMismatchMessage } from "./numberStep";
import styles from "./Form.module.css";

type FormGridProps = {
  children: ReactNode;
  // The narrowest a column may get before the fields reflow into fewer columns.
  minFieldWidth?: number;
  // One field under the other, whatever the width.
  stacked?: boolean;
};

export function FormGrid({ children, minFieldWidth, stacked = false }: FormGridProps) {
  if (stacked) return <div className={styles.stack}>{children}</div>;
  const style = minFieldWidth ? ({ "--field-min": `${minFieldWidth}px` } as CSSProperties) : undefined;
  return (
    <div className={styles.grid} style={style}>
      {children}
    </div>
  );
}

type FieldProps = {
  label: ReactNode;
  children: ReactNode;
  // Takes the whole row of its grid.
  wide?: boolean;
};

// A label over one control; clicking the label focuses the control.
export function Field({ label, children, wide = false }: FieldProps) {
  return (
    <label className={wide ? `${styles.field} ${styles.wide}` : styles.field}>
      <span className={styles.label}>{label}</span>
      {children}
    </label>
  );
}

// A label over a shown value that is no control of its own (a name with a button beside it): a
// <label> would hand a click on its caption to the first button inside.
export function FieldDisplay({ label, children, wide = false }: FieldProps) {
  const captionId = useId();
  return (
    <div role="group" aria-labelledby={captionId} className={wide ? `${styles.field} ${styles.wide}` : styles.field}>
      <span id={captionId} className={styles.label}>
        {label}
      </span>
      {children}
    </div>
  );
}

type FieldWithAsideProps = FieldProps & {
  // The control's id, which the label names.
  controlId: string;
  // A control of its own beside the label (a button that adds a choice): kept out of the
  // label, so a click on the caption never presses it.
  aside: ReactNode;
};

function FieldWithAside({ label, children, wide = false, controlId, aside }: FieldWithAsideProps) {
  return (
    <div className={wide ? `${styles.field} ${styles.wide}` : styles.field}>
      <div className={styles.labelRow}>
        <label className={styles.label} htmlFor={controlId}>
          {label}
        </label>
        {aside}
      </div>
      {children}
    </div>
  );
}

type CommonInputProps = {
  label: ReactNode;
  name: string;
  // For a label elsewhere on the page, or a test, to find the control.
  id?: string;
  value: string;
  onChange(value: string): void;
  required?: boolean;
  disabled?: boolean;
  placeholder?: string;
  wide?: boolean;
};

// Every field of typed text has a length: a list or a document must be able to draw whatever
// was stored (a time field's value is fixed by the browser).
type TextFieldProps = CommonInputProps & { autoComplete?: string } & (
    | { type?: "text" | "tel" | "email" | "password"; maxLength: number }
    | { type: "time"; maxLength?: undefined }
  );

export function TextField({ label, wide, onChange, type = "text", ...input }: TextFieldProps) {
  return (
    <Field label={label} wide={wide}>
      <input {...input} type={type} className={styles.control} onChange={(event) => onChange(event.target.value)} />
    </Field>
  );
}

type DateFieldProps = Omit<CommonInputProps, "placeholder"> & {
  // The field's name in its complaint and the years it takes (see dateRange.ts).
  rule: { fieldName: string; span: DateSpan };
};

// A date field that takes only the years of its span: the browser's form check stops the
// submit with the field's own complaint, so a year typed short is never written.
export function DateField({ label, wide, onChange, rule, ...input }: DateFieldProps) {
  const ref = useRef<HTMLInputElement>(null);
  const today = localIsoDate();
  const { min, max } = dateBounds(rule.span, today);
  const refusal = dateRangeRefusal(rule.fieldName, input.value, rule.span, today);
  useEffect(() => {
    ref.current?.setCustomValidity(refusal);
  }, [refusal]);
  return (
    <Field label={label} wide={wide}>
      <input {...input} ref={ref} type="date" min={min} max={max} className={styles.control} onChange={(event) => onChange(event.target.value)} />
    </Field>
  );
}

type NumberFieldProps = CommonInputProps & {
  // Whole numbers unless told otherwise: 0.01 for paise, 0.5 for half marks.
  step?: number;
  min?: number;
  max?: number;
  // Drawn in green, for the amount a form is about (a student's fee).
  highlighted?: boolean;
};

// A number field whose step is really checked (see numberStep.ts): a fraction typed into a
// whole-number field stops the form's submit with the browser's own bubble.
export function NumberField({ label, wide, onChange, step = 1, highlighted = false, ...input }: NumberFieldProps) {
  const ref = useRef<HTMLInputElement>(null);
  useEffect(() => {
    ref.current?.setCustomValidity(stepMismatchMessage(input.value, step));
  }, [input.value, step]);
  return (
    <Field label={label} wide={wide}>
      <input
        {...input}
        ref={ref}
        type="number"
        step={step}
        className={highlighted ? `${styles.control} ${styles.highlighted}` : styles.control}
        data-highlighted={highlighted || undefined}
        onChange={(event) => onChange(event.target.value)}
      />
    </Field>
  );
}

export type SelectOption = string | { value: string; label: string };

type SelectFieldProps = Omit<CommonInputProps, "placeholder"> & {
  options: readonly SelectOption[];
  // A first entry that stores "" (with required, it must not stay chosen).
  emptyOption?: string;
  // A button beside the label, outside it.
  aside?: ReactNode;
};

// Whether a choice in a grid of fields must take the whole row to show its longest entry whole:
// its column is narrower than the entry. The entries' width is measured once per list (this web
// view lays out every entry to find the widest: a second for 20,000 students); a change of the
// grid's width only compares it again. A choice outside a grid (a stacked form) already has its
// whole row and is not measured at all.
function useRowForLongestEntry(selectRef: RefObject<HTMLSelectElement | null>, entries: string, alreadyWide: boolean): boolean {
  const [whole, setWhole] = useState(false);
  useLayoutEffect(() => {
    const select = selectRef.current;
    // The field (a label, or a box with a button beside its label) stands in the grid.
    const grid = select?.parentElement?.parentElement;
    if (alreadyWide || !select || !grid || getComputedStyle(grid).display !== "grid") return;
    const width = select.style.width;
    select.style.width = "max-content";
    const needed = select.getBoundingClientRect().width;
    select.style.width = width;
    const fit = () => setWhole(needsWholeRow(needed, firstColumnWidth(getComputedStyle(grid).gridTemplateColumns)));
    fit();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(fit);
    observer.observe(grid);
    return () => observer.disconnect();
  }, [selectRef, entries, alreadyWide]);
  return whole;
}

// The entries of a choice, drawn again only when the list itself changes: a form around a
// choice of 20,000 students redraws at every keystroke, and comparing 20,000 entries each time
// would cost more than the keystroke.
const SelectOptions = memo(function SelectOptions({ options, emptyOption }: Pick<SelectFieldProps, "options" | "emptyOption">) {
  return (
    <>
      {emptyOption !== undefined && <option value="">{emptyOption}</option>}
      {options.map((option) => {
        const { value, label: text } = typeof option === "string" ? { value: option, label: option } : option;
        return (
          <option key={value} value={value}>
            {text}
          </option>
        );
      })}
    </>
  );
});

// The most entries a choice takes into the control already in the page (see SelectField).
const entriesFilledInPlace = 500;

export function SelectField({ label, wide = false, onChange, options, emptyOption, aside, ...input }: SelectFieldProps) {
  const generatedId = useId();
  const selectRef = useRef<HTMLSelectElement>(null);
  const entries = useMemo(
    () => [emptyOption ?? "", ...options.map((option) => (typeof option === "string" ? option : option.label))].join("\n"),
    [emptyOption, options],
  );
  const whole = useRowForLongestEntry(selectRef, entries, wide);
  // The label names its control by id only when the control stands outside it.
  const id = input.id ?? (aside !== undefined ? generatedId : undefined);
  // A choice whose thousands of entries arrive after it is drawn (the students, once read) is
  // made afresh when they arrive. React makes a new control apart from the page with its entries
  // first and `required` after; filling the control already in the page instead costs this web
  // view seconds for 20,000 students (a required one checks itself again at every entry). A
  // choice of a few hundred is filled in place, in a few milliseconds, and keeps its control (and
  // the focus) as its list arrives or changes.
  const select = (
    <select
      key={options.length > entriesFilledInPlace ? "many entries" : "few entries"}
      {...input}
      id={id}
      ref={selectRef}
      className={styles.control}
      onChange={(event) => onChange(event.target.value)}
    >
      <SelectOptions options={options} emptyOption={emptyOption} />
    </select>
  );
  if (aside !== undefined) {
    return (
      <FieldWithAside label={label} wide={wide || whole} controlId={id ?? generatedId} aside={aside}>
        {select}
      </FieldWithAside>
    );
  }
  return (
    <Field label={label} wide={wide || whole}>
      {select}
    </Field>
  );
}

type TextAreaFieldProps = CommonInputProps & { rows?: number; maxLength: number };

export function TextAreaField({ label, wide, onChange, ...input }: TextAreaFieldProps) {
  return (
    <Field label={label} wide={wide}>
      <textarea {...input} className={styles.control} onChange={(event) => onChange(event.target.value)} />
    </Field>
  );
}

// The buttons under a form, at its right, wrapping when narrow.
export function FormActions({ children }: { children: ReactNode }) {
  return <div className={styles.actions}>{children}</div>;
}

type ButtonProps = Omit<ButtonHTMLAttributes<HTMLButtonElement>, "className"> & {
  tone?: "primary" | "success" | "danger" | "dark" | "plain" | "sky";
  icon?: string;
  // Disabled and marked while the action it starts is under way.
  busy?: boolean;
  // As wide as its container.
  block?: boolean;
};

export function Button({ tone = "primary", icon, busy = false, block = false, type = "button", disabled, children, ...rest }: ButtonProps) {
  const className = [styles.button, styles[tone], block ? styles.block : ""].filter(Boolean).join(" ");
  return (
    <button {...rest} type={type} className={className} disabled={disabled || busy} aria-busy={busy || undefined}>
      {icon && <i className={busy ? "fas fa-spinner fa-spin" : icon} />}
      {children}
    </button>
  );
}
