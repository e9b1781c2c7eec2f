// The page's only way to the host: views import from here and nowhere else.
export { invoke } from "./invoke";
export type { InvokeArguments } from "./invoke";
export type { HostBridge, HostBridgeInvokeOptions } from "./hostBridge";
export { DatabaseHandle, checkDatabaseBackup } from "./database";
export type { ExecuteResult, Row } from "./database";
export { BaseFolder } from "./baseFolder";
export { openFileDialog, saveFileDialog } from "./fileDialogs";
export type { DialogFilter, OpenDialogOptions, SaveDialogOptions } from "./fileDialogs";
export { readFileBytes, writeFileBytes } from "./files";
export type { ReadFileOptions, WriteFileOptions } from "./files";
export { showMessage, showMessageUntilClosed, askConfirmation } from "./messages";
export { printCurrentPage } from "./printing";
export { pageWasRestarted } from "./pageRestart";
