import { useEffect, useRef, useState } from "react";
import { showMessage } from "../../host";
import { openDatabase } from "../../shared/database";
import { formatRupees, formatStudentCode } from "../../shared/format";
import { useLatestGate } from "../../shared/latestRequest";
import { loadDuesRows, matchesDuesSearch, outstandingTotal, remainingDues } from "./duesRows";
import type { DuesRow } from "./duesRows";
import { buildFeeNotice } from "./feeNotice";
import "../fees.css";

const copiedMarkMs = 2500;

// Marks the row whose notice was copied last; each copy's timer clears whatever row is marked
// when it fires. The timers go with the view.
function useCopiedMarker() {
  const [copiedId, setCopiedId] = useState<number | null>(null);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  useEffect(() => {
    const pending = timers.current;
    return () => pending.forEach(clearTimeout);
  }, []);
  const mark = (id: number) => {
    setCopiedId(id);
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setCopiedId(null);
    }, copiedMarkMs);
    timers.current.add(timer);
  };
  return { copiedId, mark };
}

function SummaryCard(props: { title: string; value: string; colour: string; edge: string; id: string }) {
  return (
    <div className="dues-card" id={props.id} style={{ borderLeft: `5px solid ${props.edge}` }}>
      <span className="dues-card__title">{props.title}</span>
      <strong className="dues-card__value" style={{ color: props.colour }}>
        {props.value}
      </strong>
    </div>
  );
}

function NoticeButton({ copied, onCopy }: { copied: boolean; onCopy(): void }) {
  if (copied)
    return (
      <button type="button" className="dues-notice-button dues-notice-button--copied" onClick={onCopy}>
        ✅ Copied
      </button>
    );
  return (
    <button type="button" className="dues-notice-button" onClick={onCopy}>
      <i className="fas fa-copy" /> Copy Notice
    </button>
  );
}

function DuesTableRow({ row, copied, onCopy }: { row: DuesRow; copied: boolean; onCopy(): void }) {
  return (
    <tr className="dues-row" data-student-id={row.id}>
      <td>
        <strong className="dues-row__name">{row.full_name}</strong>
        <div className="dues-row__meta">
          ID: {formatStudentCode(row.id)} • Ph: {row.contact_number}
        </div>
      </td>
      <td className="dues-row__course">{row.course}</td>
      <td className="dues-number">Ref: {formatRupees(Number(row.total_fee))}</td>
      <td className="dues-number" style={{ color: "#16a34a" }}>
        {formatRupees(Number(row.total_paid))}
      </td>
      <td className="dues-number" style={{ color: "#b91c1c", fontWeight: "bold" }}>
        {formatRupees(remainingDues(row))}
      </td>
      <td className="dues-centre">
        <NoticeButton copied={copied} onCopy={onCopy} />
      </td>
    </tr>
  );
}

// The view "Fee Defaulters": every student who still owes, largest debt first, with the
// institute's outstanding total and a fee notice for each, copied to the clipboard.
export function DuesBoard() {
  const [rows, setRows] = useState<DuesRow[]>([]);
  const [total, setTotal] = useState(0);
  const [search, setSearch] = useState("");
  const { copiedId, mark } = useCopiedMarker();
  const gate = useLatestGate();

  useEffect(() => {
    const isCurrent = gate.next();
    const loadDues = async () => {
      try {
        const db = await openDatabase();
        const loaded = await loadDuesRows(db);
        if (!isCurrent()) return;
        setRows(loaded);
        setTotal(outstandingTotal(loaded));
      } catch (error) {
        console.error("Defaulter engine failed to load financial parameters:", error);
      }
    };
    void loadDues();
  }, [gate]);

  const copyFeeNotice = async (row: DuesRow, dues: number) => {
    try {
      await navigator.clipboard.writeText(buildFeeNotice(row, dues));
      mark(row.id);
    } catch {
      showMessage("Clipboard permission rejected.");
    }
  };

  const shown = rows.filter((row) => matchesDuesSearch(row, search));

  return (
    <div className="fees-page dues-board">
      <div className="dues-cards">
        <SummaryCard
          id="dues-total"
          title="Total Institute Dues Outstanding"
          value={formatRupees(total)}
          colour="#d97706"
          edge="#f59e0b"
        />
        <SummaryCard
          id="dues-count"
          title="Defaulter Account Count"
          value={`${rows.length} Accounts`}
          colour="#334155"
          edge="#64748b"
        />
      </div>
      <section className="fees-panel dues-panel">
        <header className="fees-panel__header dues-panel__header">
          <div>
            <h3>Dues Collection Pipeline</h3>
            <p>Trace accounts with outstanding balances and compile text collection alerts.</p>
          </div>
          <input
            id="dues-search"
            className="fees-input"
            type="text"
            placeholder="Search defaulters..."
            value={search}
            onChange={(event) => setSearch(event.target.value)}
          />
        </header>
        <div className="dues-table-scroller">
        <table className="dues-table">
          <thead>
            <tr>
              <th>STUDENT DATA IDENTITY</th>
              <th>ENROLLED TRACK</th>
              <th className="dues-number">COURSE TOTAL</th>
              <th className="dues-number">TOTAL PAID</th>
              <th className="dues-number">REMAINING DUES</th>
              <th className="dues-centre">NOTICE CLIPBOARD</th>
            </tr>
          </thead>
          <tbody>
            {shown.length === 0 ? (
              <tr className="dues-empty">
                <td colSpan={6}>🎉 Excellent! No accounts matching current filters carry a collection deficit.</td>
              </tr>
            ) : (
              shown.map((row) => (
                <DuesTableRow
                  key={row.id}
                  row={row}
                  copied={copiedId === row.id}
                  onCopy={() => void copyFeeNotice(row, remainingDues(row))}
                />
              ))
            )}
          </tbody>
        </table>
        </div>
      </section>
    </div>
  );
}
