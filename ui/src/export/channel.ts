// The one route for writing export files: the native save dialog and file writing, else a browser download.
import type { ShellClient } from "../shell";

/** How long a download's object URL is kept before it is released. */
export const DOWNLOAD_URL_LIFETIME_MS = 8000;

/** Hands a blob to the browser as a download under `fileName`. */
export type Download = (fileName: string, blob: Blob) => void;

/** What saving needs: the bridge client and the browser-download fallback. */
export interface OutputChannel {
  shell: Pick<ShellClient, "invoke">;
  download: Download;
  /** The open document's folder, where the save dialog starts; none for pasted text. */
  folder?: string | null;
  /** A destination chosen already (an export from the command line): no dialog is shown. */
  target?: string | null;
  /** The save dialog's title, in the reader's language. */
  dialogTitle?: string;
}

/** Writes bytes under a proposed name; resolves true when written or downloaded, false when cancelled. */
export type SaveBytes = (fileName: string, bytes: Uint8Array) => Promise<boolean>;

/**
 * The page's download: an unattached link to an object URL, clicked once; the URL is released
 * later rather than at once, since the browser may still be reading it after the click.
 */
export function browserDownload(fileName: string, blob: Blob): void {
  const url = URL.createObjectURL(blob);
  const a = document.createElement("a");
  a.href = url;
  a.download = fileName;
  a.click();
  setTimeout(() => URL.revokeObjectURL(url), DOWNLOAD_URL_LIFETIME_MS);
}

/** Base64 of a byte array, in slices so large files do not overflow the argument list. */
export function bytesToBase64(bytes: Uint8Array): string {
  const SLICE = 0x8000;
  let binary = "";
  for (let i = 0; i < bytes.length; i += SLICE) {
    binary += String.fromCharCode(...bytes.subarray(i, i + SLICE));
  }
  return btoa(binary);
}

type Outcome = "written" | "cancelled" | "failed";

/** The save dialog's starting point: the proposed name inside the document's folder. */
export function defaultSavePath(folder: string | null | undefined, fileName: string): string {
  if (!folder) return fileName;
  return folder.endsWith("/") ? folder + fileName : `${folder}/${fileName}`;
}

/** The destination: the one given already, else the save dialog's answer (null when cancelled). */
export async function choosePath(channel: OutputChannel, fileName: string): Promise<string | null> {
  if (channel.target) return channel.target;
  const defaultPath = defaultSavePath(channel.folder, fileName);
  return channel.shell.invoke(
    "dialog_save",
    channel.dialogTitle ? { defaultPath, title: channel.dialogTitle } : { defaultPath },
  );
}

async function throughShell(
  channel: OutputChannel,
  fileName: string,
  write: (path: string) => Promise<null>,
): Promise<Outcome> {
  try {
    const path = await choosePath(channel, fileName);
    if (path === null) return "cancelled";
    await write(path);
    return "written";
  } catch (e) {
    // A destination given on the command line has no download to fall back on.
    if (channel.target) throw e;
    // Outside the shell, or the dialog or the write failed: the download below takes over.
    console.warn("[QUEX] save through the shell failed, downloading instead:", e);
    return "failed";
  }
}

/**
 * Asks for a destination with the native save dialog (the bare name as default) and writes the
 * bytes there. Resolves false when the user cancels; any failure on the way becomes a download.
 */
export async function saveBytes(channel: OutputChannel, fileName: string, bytes: Uint8Array): Promise<boolean> {
  const outcome = await throughShell(channel, fileName, (path) =>
    channel.shell.invoke("write_binary_file", { path, base64: bytesToBase64(bytes) }),
  );
  if (outcome === "cancelled") return false;
  if (outcome === "failed") channel.download(fileName, new Blob([bytes.slice()]));
  return true;
}

/** As `saveBytes`, writing the text as UTF-8; the download's blob carries `mime`. */
export async function saveText(channel: OutputChannel, fileName: string, text: string, mime: string): Promise<boolean> {
  const outcome = await throughShell(channel, fileName, (path) =>
    channel.shell.invoke("write_text_file", { path, contents: text }),
  );
  if (outcome === "cancelled") return false;
  if (outcome === "failed") channel.download(fileName, new Blob([text], { type: mime }));
  return true;
}
