// The host installs `window.hostBridge` before the page's own script runs. It is the page's
// one door to the host: every binding in this folder goes through it.

export interface HostBridgeInvokeOptions {
  headers?: Record<string, string>;
}

export interface HostBridge {
  // Resolves with the command's result (a JSON value, or an ArrayBuffer for a raw-byte answer)
  // or rejects with the host's error text.
  invoke(
    command: string,
    args?: Record<string, unknown> | ArrayBuffer | Uint8Array,
    options?: HostBridgeInvokeOptions,
  ): Promise<unknown>;
}

declare global {
  interface Window {
    readonly hostBridge: HostBridge;
  }
}
