import { useEffect, useRef, useState } from "react";
import { showMessage } from "../../host";
import { formatRupees, formatStudentCode } from "../../shared/format";
import { DataTable, ListToolbar, Panel, SearchInput, StatCard, StatGrid, Figure } from "../../shared/kit";
import type { Column } from "../../shared/kit";
import { useViewData } from "../../shared/useViewData";
import { loadDuesRows, matchesDuesSearch, outstandingTotal, remainingDues } from "./duesRows";
import type { DuesRow } from "./duesRows";
import { buildFeeNotice } from "./feeNotice";
import styles from "./DuesBoard.module.css";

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

function NoticeButton({ copied, onCopy }: { copied: boolean; onCopy(): void }) {
  if (copied)
    return (
      <button type="button" className={`${styles.notice} ${styles.copied} dues-notice-button dues-notice-button--copied`} onClick={onCopy}>
        ✅ Copied
      </button>
    );
  return (
    <button type="button" className={`${styles.notice} dues-notice-button`} onClick={onCopy}>
      <i className="fas fa-copy" /> Copy Notice
    </button>
  );
}

function reportLoadFailure(error: unknown) {
  console.error("Defaulter engine failed to load financial parameters:", error);
}

// The view "Fee Defaulters": every student who still owes, largest debt first, with the
// institute's outstanding total and a fee notice for each, copied to the clipboard.
export function DuesBoard() {
  const [search, setSearch] = useState("");
  const { copiedId, mark } = useCopiedMarker();
  const dues = useViewData(loadDuesRows, [], reportLoadFailure);
  const rows = dues.data;

  const copyFeeNotice = async (row: DuesRow) => {
    try {
      await navigator.clipboard.writeText(buildFeeNotice(row, remainingDues(row)));
      mark(row.id);
    } catch {
      showMessage("Clipboard permission rejected.");
    }
  };

  // In a narrow window the course and the three sums stand under the student's identity, and
  // the notice button keeps a column of its own.
  const columns: Column<DuesRow>[] = [
    {
      header: "STUDENT DATA IDENTITY",
      cell: (row) => (
        <>
          <strong className="dues-row__name">{row.full_name}</strong>
          <div className={styles.meta}>
            ID: {formatStudentCode(row.id)} • Ph: {row.contact_number}
          </div>
        </>
      ),
    },
    { header: "ENROLLED TRACK", stacks: true, cell: (row) => row.course },
    { header: "COURSE TOTAL", align: "right", nowrap: true, stacks: true, cell: (row) => <>Ref: <Figure>{formatRupees(Number(row.total_fee))}</Figure></> },
    { header: "TOTAL PAID", align: "right", nowrap: true, stacks: true, cell: (row) => <Figure className={styles.paid}>{formatRupees(Number(row.total_paid))}</Figure> },
    { header: "REMAINING DUES", align: "right", nowrap: true, stacks: true, cell: (row) => <Figure className={styles.owed}>{formatRupees(remainingDues(row))}</Figure> },
    {
      header: "NOTICE CLIPBOARD",
      pinned: 48,
      align: "center",
      nowrap: true,
      cell: (row) => <NoticeButton copied={copiedId === row.id} onCopy={() => void copyFeeNotice(row)} />,
    },
  ];

  const shown = rows.filter((row) => matchesDuesSearch(row, search));

  return (
    <div className={`${styles.board} dues-board`}>
      <StatGrid>
        <div id="dues-total">
          <StatCard label="Total Institute Dues Outstanding" value={formatRupees(outstandingTotal(rows))} tone="amber" />
        </div>
        <div id="dues-count">
          <StatCard label="Defaulter Account Count" value={`${rows.length} Accounts`} tone="plain" />
        </div>
      </StatGrid>
      <Panel
        title="Dues Collection Pipeline"
        lead="Trace accounts with outstanding balances and compile text collection alerts."
        actions={
          <ListToolbar>
            <SearchInput id="dues-search" placeholder="Search defaulters..." value={search} onChange={setSearch} />
          </ListToolbar>
        }
      >
        <DataTable
          stackBelow={800}
          className="dues-table"
          columns={columns}
          rows={shown}
          rowKey={(row) => row.id}
          rowProps={(row) => ({ className: "dues-row", "data-student-id": row.id })}
          emptyText={<span className={`${styles.empty} dues-empty`}>🎉 Excellent! No accounts matching current filters carry a collection deficit.</span>}
        />
      </Panel>
    </div>
  );
}
