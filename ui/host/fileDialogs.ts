import { invoke } from "./invoke";

export type DialogFilter = { name: string; extensions: string[] };

export type OpenDialogOptions = {
  title?: string;
  filters?: DialogFilter[];
  defaultPath?: string;
  multiple?: boolean;
  directory?: boolean;
};

export type SaveDialogOptions = { title?: string; filters?: DialogFilter[]; defaultPath?: string };

// Asks the user for a file to read. The chosen path may be read and written for the rest of
// the run; null means the user cancelled.
export async function openFileDialog(options: OpenDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>("plugin:dialog|open", { options: Object.freeze({ ...options }) });
}

// Asks the user where to save. The dialog does not create the file; null means cancelled.
export async function saveFileDialog(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>("plugin:dialog|save", { options: Object.freeze({ ...options }) });
}
