import type { HostBridge } from "./hostBridge";

// A recording stand-in for the host's bridge, for the bindings' own tests: it keeps every call
// exactly as the binding handed it over and answers with whatever the test scripted.
export type RecordedCall = { command: string; args: unknown; options: unknown };

export function installTestBridge(answer: (call: RecordedCall) => Promise<unknown>) {
  const calls: RecordedCall[] = [];
  const bridge: HostBridge = {
    invoke(command, args, options) {
      const call = { command, args, options };
      calls.push(call);
      return answer(call);
    },
  };
  (globalThis as unknown as { window: { hostBridge: HostBridge } }).window = { hostBridge: bridge };
  return calls;
}
