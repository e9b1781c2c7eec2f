import { textOf } from "../../shared/values";
import type { LabSeatRow } from "./labData";
import { seatCaption, seatLook } from "./labRules";
import styles from "./LabSeatGrid.module.css";

type LabSeatGridProps = {
  seats: readonly LabSeatRow[];
  onOpen: (seat: LabSeatRow) => void;
};

export function LabSeatGrid({ seats, onOpen }: LabSeatGridProps) {
  return (
    <div className={`lab-grid ${styles.grid}`}>
      {seats.map((seat) => {
        const look = seatLook(seat.status);
        return (
          <button
            key={seat.id}
            type="button"
            className={`${styles.tile} ${styles[look]}`}
            data-system-code={textOf(seat.system_code)}
            data-look={look}
            onClick={() => onOpen(seat)}
          >
            <i className={`fas ${look === "maintenance" ? "fa-tools" : "fa-desktop"} ${styles.icon}`} />
            <strong className={styles.code}>{textOf(seat.system_code)}</strong>
            <span className={`seat-caption ${styles.caption}`}>{seatCaption(seat)}</span>
          </button>
        );
      })}
    </div>
  );
}
