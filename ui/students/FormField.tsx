import type { ReactNode } from "react";

type TextFieldProps = {
  label: string;
  name: string;
  value: string;
  onChange: (value: string) => void;
  type?: "text" | "date" | "number";
  placeholder?: string;
  required?: boolean;
  wide?: boolean;
  highlighted?: boolean;
  step?: number;
};

export function TextField({ label, name, value, onChange, type = "text", placeholder, required, wide, highlighted, step }: TextFieldProps) {
  return (
    <label className={`form-field${wide ? " form-field--wide" : ""}`}>
      <span className="form-label">{label}</span>
      <input
        name={name}
        type={type}
        value={value}
        placeholder={placeholder}
        required={required}
        step={step}
        className={highlighted ? "form-input form-input--highlighted" : "form-input"}
        onChange={(event) => onChange(event.target.value)}
      />
    </label>
  );
}

type ChoiceFieldProps = {
  label: ReactNode;
  name: string;
  value: string;
  choices: readonly string[];
  onChange: (value: string) => void;
  required?: boolean;
  emptyChoice?: string;
};

// A choice whose entries show and store the same text; an optional first entry stores "".
export function ChoiceField({ label, name, value, choices, onChange, required, emptyChoice }: ChoiceFieldProps) {
  return (
    <label className="form-field">
      <span className="form-label">{label}</span>
      <select name={name} value={value} required={required} className="form-input" onChange={(event) => onChange(event.target.value)}>
        {emptyChoice !== undefined && <option value="">{emptyChoice}</option>}
        {choices.map((choice) => (
          <option key={choice} value={choice}>
            {choice}
          </option>
        ))}
      </select>
    </label>
  );
}
