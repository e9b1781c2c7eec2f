import type { HostBridgeInvokeOptions } from "./hostBridge";

export type InvokeArguments = Record<string, unknown> | ArrayBuffer | Uint8Array;

// The single host call. Byte arguments travel as the raw request body; everything else as
// JSON. A refusal or failure of the host arrives as a rejection with the host's error text,
// passed through unchanged so that views can show it.
export async function invoke<T = unknown>(
  command: string,
  args: InvokeArguments = {},
  options?: HostBridgeInvokeOptions,
): Promise<T> {
  return (await window.hostBridge.invoke(command, args, options)) as T;
}
