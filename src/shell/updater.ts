// The shell's updater service as the page reaches it: a check that answers a
// handle on the newer release it found, the handle's release, and its
// download and installation with events. The native side keeps the release;
// the page names it by the handle's id only.
import { updatesNotSetUp, type UpdateDownloadEvent, type UpdateHandle } from "../common/types";
import { invoke } from "./commands";
import { listen } from "./events";

/** Sent to this window while one of its downloads runs. */
export const downloadEvent = "tavro://updater-download";

interface DownloadMessage {
  rid: number;
  event: UpdateDownloadEvent["event"];
  contentLength?: number | null;
  chunkLength?: number;
}

interface FoundRelease {
  rid: number;
  version: string;
  notes: string | null;
  date: string | null;
}

/** A newer release found by `check`; it holds a resource of the shell until closed. */
export class Update implements UpdateHandle {
  readonly version: string;
  /** The release notes, or null when the release has none. */
  readonly body: string | null;
  readonly date: string | null;
  private readonly rid: number;

  constructor(found: FoundRelease) {
    this.rid = found.rid;
    this.version = found.version;
    this.body = found.notes;
    this.date = found.date;
  }

  /** Releases the handle; the release cannot be downloaded through it afterwards. */
  close(): Promise<void> {
    return invoke<void>("shell:updater_release", { rid: this.rid });
  }

  /**
   * Downloads the package, has its signature verified and installs it over the
   * running program's executable. `onEvent` gets a start with the announced
   * length, one progress per received chunk and an end once all has arrived.
   * Resolves when installed; rejects with the error text.
   */
  async downloadAndInstall(onEvent: (event: UpdateDownloadEvent) => void = () => undefined) {
    const rid = this.rid;
    // Held before the download starts, so that no event of it is missed.
    const unlisten = await listen<DownloadMessage>(downloadEvent, (m) => {
      if (m.rid !== rid) return;
      if (m.event === "Started")
        onEvent({ event: "Started", data: { contentLength: m.contentLength ?? null } });
      else if (m.event === "Progress")
        onEvent({ event: "Progress", data: { chunkLength: m.chunkLength ?? 0 } });
      else if (m.event === "Finished") onEvent({ event: "Finished" });
    });
    try {
      await invoke<void>("shell:updater_download_and_install", { rid });
    } finally {
      unlisten();
    }
  }
}

export interface CheckOptions {
  /** Milliseconds before the check fails with a time-out; none waits for the service. */
  timeout?: number;
}

export const timeoutText = (ms: number) => `The update check timed out after ${ms} ms`;

type Checked = Update | null | typeof updatesNotSetUp;

/**
 * Asks the service for a newer release: null when there is none,
 * `updatesNotSetUp` when the program has no updater. With a time-out the
 * check fails after that long; a handle that arrives later is released at
 * once.
 */
export function check(options: CheckOptions = {}): Promise<Checked> {
  const asked = invoke<FoundRelease | null | typeof updatesNotSetUp>("shell:updater_check").then(
    (found): Checked =>
      found === updatesNotSetUp ? updatesNotSetUp : found ? new Update(found) : null,
  );
  const { timeout } = options;
  if (timeout === undefined) return asked;
  return new Promise<Checked>((resolve, reject) => {
    let late = false;
    const timer = setTimeout(() => {
      late = true;
      reject(timeoutText(timeout));
    }, timeout);
    asked.then(
      (update) => {
        clearTimeout(timer);
        if (!late) resolve(update);
        else if (update instanceof Update) update.close().catch(() => undefined);
      },
      (error: unknown) => {
        clearTimeout(timer);
        if (!late) reject(error);
      },
    );
  });
}
