// A stand-in for the shell's page-side global, for tests: it records every
// command, answers from a table, and holds subscriptions by id as the native
// side does, so close interception can be driven like the close button. A
// command without an answer fails as the real shell fails it.
import type { ShellEventMessage, ShellGlobal } from "../shell/global";
import { closeRequestedEvent } from "../shell/window";

export interface RecordedCall {
  cmd: string;
  args: Record<string, unknown>;
}

type Answer = (args: Record<string, unknown>) => unknown;

/** The operations of the shell itself that the page uses. */
const shellOperations = new Set([
  "shell:listen",
  "shell:unlisten",
  "shell:window_close",
  "shell:window_destroy",
  "shell:window_set_title",
  "shell:window_start_dragging",
  "shell:window_toggle_maximize",
  "shell:window_print",
  "shell:dialog_open",
  "shell:dialog_save",
]);

export class FakeShell implements ShellGlobal {
  readonly calls: RecordedCall[] = [];
  /**
   * Answers by command name; an answer that throws is a rejection. The
   * shell's own operations answer null unless listed; any other unlisted
   * name is rejected as the native side rejects it: "Command <name> not
   * found", or "<name> not allowed" for an operation of the shell.
   */
  readonly answers = new Map<string, Answer>();
  private readonly subscriptions = new Map<
    number,
    { event: string; handler: (m: ShellEventMessage) => void }
  >();
  private nextId = 1;

  invoke(cmd: string, args: Record<string, unknown> = {}): Promise<unknown> {
    this.calls.push({ cmd, args });
    const answer = this.answers.get(cmd) ?? (shellOperations.has(cmd) ? () => null : undefined);
    if (!answer)
      return Promise.reject(
        cmd.startsWith("shell:") ? `${cmd} not allowed` : `Command ${cmd} not found`,
      );
    try {
      return Promise.resolve(answer(args));
    } catch (error) {
      return Promise.reject(error);
    }
  }

  listen(event: string, handler: (m: ShellEventMessage) => void): Promise<number> {
    const id = this.nextId++;
    this.subscriptions.set(id, { event, handler });
    return this.invoke("shell:listen", { event, id }).then(() => id);
  }

  unlisten(event: string, id: number): Promise<unknown> {
    if (!this.subscriptions.delete(id)) return Promise.resolve(null);
    return this.invoke("shell:unlisten", { event, id });
  }

  deliver(event: string, payload: string): void {
    for (const [id, s] of [...this.subscriptions])
      if (s.event === event) s.handler({ event, id, payload: JSON.parse(payload) });
  }

  emit(event: string, payload: unknown): void {
    this.deliver(event, JSON.stringify(payload));
  }

  listeners(event: string): number {
    return [...this.subscriptions.values()].filter((s) => s.event === event).length;
  }

  /** The window's close button: asks the page while it intercepts, else closes. */
  pressClose(): "asked" | "closed" {
    if (this.listeners(closeRequestedEvent) === 0) return "closed";
    this.emit(closeRequestedEvent, null);
    return "asked";
  }

  commands(): string[] {
    return this.calls.map((c) => c.cmd);
  }
}
