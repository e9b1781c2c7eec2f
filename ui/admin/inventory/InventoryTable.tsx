import { memo } from "react";
import { Badge, Button, DataTable, IconButton, RowActions } from "../../shared/kit";
import type { Column } from "../../shared/kit";
import { numberOf, textOf } from "../../shared/values";
import type { InventoryRow } from "./inventoryData";
import { stockBadge } from "./inventoryRules";
import styles from "./InventoryTable.module.css";

type InventoryTableProps = {
  items: readonly InventoryRow[];
  onStep: (item: InventoryRow, step: 1 | -1) => void;
  onRemove: (item: InventoryRow) => void;
};

function BalanceBadge({ item }: { item: InventoryRow }) {
  const badge = stockBadge(numberOf(item.quantity), numberOf(item.min_threshold));
  return <Badge colours={badge.colours}>{badge.text}</Badge>;
}

export const InventoryTable = memo(function InventoryTable({ items, onStep, onRemove }: InventoryTableProps) {
  const columns: Column<InventoryRow>[] = [
    {
      header: "ITEM PROFILE DETAILS",
      cell: (item) => (
        <>
          <strong>{textOf(item.item_name)}</strong>
          <div className={styles.limit}>Limit Trigger Alert below {numberOf(item.min_threshold)} units</div>
        </>
      ),
    },
    { header: "CATEGORY", cell: (item) => textOf(item.category) },
    { header: "BALANCE STOCK", nowrap: true, cell: (item) => <BalanceBadge item={item} /> },
    {
      header: "QUANTITY ADJUSTMENT",
      pinned: 96,
      nowrap: true,
      cell: (item) => (
        <RowActions>
          <Button tone="plain" title="Increment Stock" onClick={() => onStep(item, 1)}>
            +
          </Button>
          <Button tone="plain" title="Consume / Issue Asset" onClick={() => onStep(item, -1)}>
            -
          </Button>
        </RowActions>
      ),
    },
    {
      header: "DROP",
      pinned: 56,
      nowrap: true,
      cell: (item) => <IconButton icon="fas fa-trash-alt" label="Remove Stock Item" tone="red" onClick={() => onRemove(item)} />,
    },
  ];
  return (
    <DataTable
      className="inventory-table"
      columns={columns}
      rows={items}
      rowKey={(item) => item.id}
      rowProps={(item) => ({ "data-item-name": textOf(item.item_name) })}
      emptyText="No active assets found matching current parameters."
      wrapHeaders
    />
  );
});
