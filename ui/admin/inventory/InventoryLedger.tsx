import { useCallback, useMemo, useState } from "react";
import { showMessage } from "../../host";
import { confirmThenRun } from "../../shared/confirmThenRun";
import { withDatabase } from "../../shared/database";
import { firstFieldRefusal } from "../../shared/fieldChecks";
import { ListToolbar, Panel, RegisterLayout, SearchInput, StatCard, StatGrid } from "../../shared/kit";
import { StatusBanner, useStatusBanner } from "../../shared/StatusBanner";
import { useBusyAction } from "../../shared/useBusyAction";
import { useEntryDraft } from "../../shared/useEntryDraft";
import { useRemovalFocus } from "../../shared/workFocus";
import { useViewData } from "../../shared/useViewData";
import { numberOf } from "../../shared/values";
import { loadInventoryRows, receiveStockRow, removeStockRow, stepStockRow, type InventoryRow } from "./inventoryData";
import { emptyStockDraft, filterInventory, inventoryTotals, maxStockCount, stepAllowed, stockFieldRules, stockReceipt, type StockDraft } from "./inventoryRules";
import { InventoryForm } from "./InventoryForm";
import { InventoryTable } from "./InventoryTable";

const savedClearMs = 3000;
const belowZeroRefusal = "Operation rejected: Quantities cannot drop below zero bounds.";

function reportLoadFailure(error: unknown) {
  console.error("Inventory ledger engine startup fault:", error);
}

// The view "Inventory": stock items received, stepped up and down, and removed.
export function InventoryLedger() {
  const removal = useRemovalFocus();
  const entry = useEntryDraft<StockDraft>(() => emptyStockDraft);
  const { draft, setDraft } = entry;
  const [search, setSearch] = useState("");
  const status = useStatusBanner();
  const { show: showStatus, clear: clearStatus } = status;
  const receiving = useBusyAction();
  const inventory = useViewData(loadInventoryRows, [], reportLoadFailure);
  const totals = inventoryTotals(inventory.data);

  const receiveStock = () =>
    receiving.run(async () => {
      const refusal = firstFieldRefusal(stockFieldRules, draft);
      if (refusal !== "") {
        showStatus("error", `❌ ${refusal}`);
        return;
      }
      const receipt = stockReceipt(draft);
      if (!receipt) {
        showStatus("error", `❌ A count may be at most ${maxStockCount.toLocaleString("en-IN")} units.`);
        return;
      }
      clearStatus();
      try {
        await withDatabase((db) => receiveStockRow(db, receipt));
        showStatus("success", "✅ Inventory stock ledger synchronized!", savedClearMs);
        entry.saved(draft);
        void inventory.reload();
      } catch (error) {
        console.error("Stock receipt failed:", error);
        showStatus("error", "❌ Failed to update item configuration table.");
      }
    });

  // The list's props stay the same from one keystroke in the form to the next, so the list is
  // not drawn again while the clerk types.
  const reloadList = inventory.reload;
  const adjustStock = useCallback(
    async (item: InventoryRow, step: 1 | -1) => {
      if (!stepAllowed(numberOf(item.quantity), step)) {
        showMessage(belowZeroRefusal);
        return;
      }
      try {
        const stepped = await withDatabase((db) => stepStockRow(db, item.id, step));
        if (!stepped) showMessage(belowZeroRefusal);
      } catch (error) {
        console.error("Stock adjustment failed:", error);
        showMessage("Database mutation request rejected.");
      }
      await reloadList();
    },
    [reloadList],
  );

  const removeItem = useCallback(
    async (item: InventoryRow) => {
      const place = removal.starting();
      const removed = await confirmThenRun({
        question: `Permanently remove item entry asset row [${item.item_name}] from stock logs?`,
        action: () => withDatabase((db) => removeStockRow(db, item.id)),
        failureMessage: "Action rejected.",
      });
      if (removed) {
        removal.removed(place);
        await reloadList();
      }
    },
    [reloadList, removal],
  );

  const listedItems = useMemo(() => filterInventory(inventory.data, search), [inventory.data, search]);
  return (
    <div className="inventory-ledger">
      <RegisterLayout
        cards={
          <StatGrid>
            <StatCard label="Total Items In Stock" value={`${totals.totalItems} Units`} tone="blue" />
            <StatCard label="Low Stock Alert Thresholds" value={`${totals.lowStock} Items Warning`} tone="amber" />
          </StatGrid>
        }
        form={
          <Panel title="Update Stock Inventory" icon="fas fa-boxes" lead="Log item purchases or adjust baseline resource counts.">
            <StatusBanner banner={status.banner} />
            <InventoryForm formRef={entry.formRef} draft={draft} busy={receiving.busy} onChange={setDraft} onSubmit={receiveStock} />
          </Panel>
        }
        list={
          <Panel title="Stock Inventory Pipeline" lead="Trace resource balances and monitor running hardware reserves.">
            <ListToolbar>
              <SearchInput value={search} onChange={setSearch} placeholder="Search resources..." />
            </ListToolbar>
            <InventoryTable items={listedItems} onStep={adjustStock} onRemove={removeItem} />
          </Panel>
        }
      />
    </div>
  );
}
