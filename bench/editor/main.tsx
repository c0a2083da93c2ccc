// The typing benchmark's page: the editor alone, showing a generated document
// chosen by `?doc=large` (1 MB, 20,000 lines) or `?doc=small` (1 KB), owned
// the way the app owns it (every change comes back as the `value` prop). The
// driving script reads and steers it through `window.bench`.
import "../../src/styles/fonts";
import "../../src/styles/index.css";
import { EditorSelection } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { useState } from "react";
import { createRoot } from "react-dom/client";
import { Editor } from "../../src/editor";
import { markdownDocument, type GeneratedDocument } from "../../src/test/fixtures/markdownDocument";

const DOCUMENTS: Record<string, { bytes: number; lines: number }> = {
  large: { bytes: 1024 * 1024, lines: 20_000 },
  small: { bytes: 1024, lines: 20 },
};

export interface BenchPage {
  document: Omit<GeneratedDocument, "text">;
  /** Puts the cursor inside the prose line nearest the middle line, focused and in view; returns its offset. */
  placeCursorInMiddle(): number;
  /** Resolves with the delays (ms) once `count` key presses have reached a painted frame. */
  delays(count: number): Promise<number[]>;
  /** The editor's current text from `from`, `length` characters long. */
  slice(from: number, length: number): string;
  /** The editor's current length. */
  length(): number;
}

declare global {
  interface Window {
    bench?: BenchPage;
  }
}

function Page({ initial }: { initial: string }) {
  const [text, setText] = useState(initial);
  // Reads the text at every change, as its owner once did: the editor's own cost, kept comparable.
  return (
    <div className="editor-scroll" data-width="narrow" style={{ height: "100%" }}>
      <Editor
        docKey="/bench.md"
        value={text}
        saved={initial}
        mode="rendered"
        editable
        onChange={(change) => setText(change.text())}
        onCounts={() => {}}
        onSave={() => {}}
      />
    </div>
  );
}

// Per key press: from the keydown's own time stamp to the first frame painted
// after it, taken in the task that follows the frame's callbacks.
const delays: number[] = [];
const waiters: (() => void)[] = [];
window.addEventListener(
  "keydown",
  (event) => {
    const pressed = event.timeStamp;
    requestAnimationFrame(() =>
      setTimeout(() => {
        delays.push(performance.now() - pressed);
        waiters.splice(0).forEach((wake) => wake());
      }),
    );
  },
  { capture: true },
);

function view(): EditorView {
  const dom = document.querySelector<HTMLElement>(".cm-editor");
  const found = dom && EditorView.findFromDOM(dom);
  if (!found) throw new Error("no editor on the page");
  return found;
}

const chosen = DOCUMENTS[new URLSearchParams(location.search).get("doc") ?? ""];
if (!chosen) throw new Error("choose a document with ?doc=large or ?doc=small");
const generated = markdownDocument(chosen.bytes, chosen.lines);

createRoot(document.getElementById("root")!).render(<Page initial={generated.text} />);

window.bench = {
  document: { bytes: generated.bytes, lines: generated.lines },
  placeCursorInMiddle() {
    const v = view();
    const doc = v.state.doc;
    let number = Math.ceil(doc.lines / 2);
    while (number < doc.lines && !/^[a-z]/.test(doc.line(number).text)) number++;
    const line = doc.line(number);
    const at = line.from + Math.floor(line.length / 2);
    v.dispatch({ selection: EditorSelection.cursor(at), scrollIntoView: true });
    v.focus();
    return at;
  },
  delays(count) {
    return new Promise((resolve) => {
      const check = () => (delays.length >= count ? resolve(delays.slice()) : waiters.push(check));
      check();
    });
  },
  slice: (from, length) => view().state.sliceDoc(from, from + length),
  length: () => view().state.doc.length,
};
