import type { BaseFolder } from "./baseFolder";
import { invoke } from "./invoke";

export type ReadFileOptions = { baseDir?: BaseFolder };

export type WriteFileOptions = {
  baseDir?: BaseFolder;
  append?: boolean;
  create?: boolean;
  createNew?: boolean;
  mode?: number;
};

// A URL object may only name a local file; a path text goes to the host as it is.
function pathText(path: string | URL): string {
  if (path instanceof URL) {
    if (path.protocol !== "file:") throw new Error("Must be a file URL.");
    return path.toString();
  }
  return path;
}

// Reads a whole file. The host answers raw bytes (an ArrayBuffer); an older answer form, a
// list of numbers, is accepted too.
export async function readFileBytes(path: string | URL, options?: ReadFileOptions): Promise<Uint8Array> {
  const answer = await invoke<ArrayBuffer | number[]>("plugin:fs|read_file", {
    path: pathText(path),
    options,
  });
  return answer instanceof ArrayBuffer ? new Uint8Array(answer) : Uint8Array.from(answer);
}

// Writes a whole file. The bytes are the raw request body; the path rides in a header, so it is
// percent-encoded to keep spaces and non-ASCII letters intact. Without options the host
// creates the file or replaces all of its content; the header then carries "undefined",
// which the host reads as no options.
export async function writeFileBytes(
  path: string | URL,
  bytes: Uint8Array,
  options?: WriteFileOptions,
): Promise<void> {
  const headers = {
    path: encodeURIComponent(pathText(path)),
    options: JSON.stringify(options) ?? "undefined",
  };
  await invoke<null>("plugin:fs|write_file", bytes, { headers });
}
