// A note in the editor and the window's question over it, put on screen from
// the test through `window.scene`: the page's own components and stylesheet.
import type { ConfirmChoice } from "../../../src/common/types";
import "../../../src/styles/index.css";
import { useState } from "react";
import { createRoot } from "react-dom/client";
import { Editor } from "../../../src/editor";
import { ConfirmDialog } from "../../../src/workspace/ConfirmDialog";

interface Scene {
  /** Shows the question over the note that is already open. */
  ask(): void;
  /** Opens a second note and shows the question in the same update. */
  openAndAsk(): void;
  /** The text of the note the editor shows, as its owner holds it. */
  text(): string;
  answers: ConfirmChoice[];
}

declare global {
  interface Window {
    scene: Scene;
  }
}

const notes: Record<string, string> = { a: "first note\n", b: "second note\n" };
const answers: ConfirmChoice[] = [];

function Page() {
  const [shown, setShown] = useState<string | null>("a");
  const [asking, setAsking] = useState(false);
  window.scene = {
    ask: () => setAsking(true),
    openAndAsk: () => {
      setShown("b");
      setAsking(true);
    },
    text: () => (shown ? notes[shown] : ""),
    answers,
  };
  return (
    <div className="app">
      <button type="button">before</button>
      {shown && (
        <Editor
          key={shown}
          docKey={shown}
          value={notes[shown]}
          mode="code"
          editable
          onChange={(change) => (notes[shown] = change.text())}
          onSave={() => undefined}
        />
      )}
      <button type="button">after</button>
      {asking && (
        <ConfirmDialog
          message="Save before closing?"
          onChoose={(choice) => {
            answers.push(choice);
            setAsking(false);
          }}
        />
      )}
    </div>
  );
}

createRoot(document.getElementById("root")!).render(<Page />);
