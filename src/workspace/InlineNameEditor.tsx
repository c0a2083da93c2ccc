// A tree row holding a name being typed: a new item's or a renamed one's.
import { useEffect, useRef } from "react";
import { stemEnd } from "./tree";

/**
 * The starting name, how much of it to select, the row's padding, and the two
 * answers, of which exactly one is called, once.
 */
export interface InlineNameEditorProps {
  initial: string;
  /** Select only the part before the last '.' at first. */
  selectStem: boolean;
  /** Left padding in pixels. */
  pad: number;
  /** The typed name, trimmed and not empty. */
  onCommit: (name: string) => void;
  onCancel: () => void;
}

/**
 * Shows `initial`, focused, with its stem or all of it selected, on mount
 * and again whenever `initial` or `selectStem` change.
 * Enter and losing the focus commit, Escape cancels; blank text cancels
 * instead of committing. It answers once: the loss of focus that follows
 * Escape or Enter does nothing more.
 */
export function InlineNameEditor(props: InlineNameEditorProps) {
  const { initial, selectStem } = props;
  const input = useRef<HTMLInputElement>(null);
  const answered = useRef(false);
  const latest = useRef(props);
  latest.current = props;

  // The row stays mounted when only its starting name changes (a new note
  // turned into a new folder in the same place): the box then shows the new
  // name, as it did the first one, before taking the focus and selecting it.
  useEffect(() => {
    const el = input.current;
    if (!el) return;
    el.value = initial;
    el.focus();
    el.setSelectionRange(0, stemEnd(el.value, selectStem));
  }, [initial, selectStem]);

  const finish = (commit: boolean) => {
    if (answered.current) return;
    answered.current = true;
    const name = input.current?.value.trim() ?? "";
    if (commit && name !== "") latest.current.onCommit(name);
    else latest.current.onCancel();
  };

  return (
    <div className="tree-row editing" style={{ paddingLeft: props.pad }}>
      <input
        ref={input}
        className="tree-input"
        defaultValue={initial}
        spellCheck={false}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            e.preventDefault();
            finish(true);
          } else if (e.key === "Escape") {
            e.preventDefault();
            finish(false);
          }
        }}
        onBlur={() => finish(true)}
      />
    </div>
  );
}
