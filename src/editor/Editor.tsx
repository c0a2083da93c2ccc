import { findNext, findPrevious, openSearchPanel } from "@codemirror/search";
import { EditorView } from "@codemirror/view";
import { forwardRef, useEffect, useImperativeHandle, useRef } from "react";
import {
  createCompartments,
  createEditorState,
  editableExtensions,
  modeExtensions,
  type EditorCompartments,
} from "./extensions";
import { documentCounts } from "./counts";
import { showDocument, takeExternalText, takeSavedText } from "./sync";
import type {
  DocumentChange,
  DocumentCounts,
  EditorCallbacks,
  EditorHandle,
  EditorMode,
} from "./types";
import "./editor.css";

export interface EditorProps {
  /**
   * Identity of the shown document. A new key is another document: its text
   * replaces the view's and the undo history starts afresh. The owner keeps
   * the key when the same document is renamed or saved under a new path.
   */
  docKey: string;
  /** The document's text; CR LF is taken in as LF. */
  value: string;
  /**
   * The text the document was last saved with (LF only); each change says
   * whether the document differs from it. Absent: the text given as `value`.
   */
  saved?: string;
  /** "rendered" shows the document rendered in place; anything else shows the source. */
  mode: EditorMode;
  /** False makes the editor read-only. */
  editable: boolean;
  /** Told of every change of the document; the text is read from it only when wanted. */
  onChange: (change: DocumentChange) => void;
  /** The shown document's word and line counts: when it is shown and whenever they change. */
  onCounts?: (counts: DocumentCounts) => void;
  /** Called for the save key pressed inside the editor. */
  onSave: () => void;
}

/**
 * The Markdown editor of a window: one editor view, created at mount and kept
 * until unmount. New props become transactions or compartment changes of that
 * view; React renders only the host element.
 */
export const Editor = forwardRef<EditorHandle, EditorProps>(function Editor(props, ref) {
  const { docKey, value, mode, editable } = props;
  const saved = props.saved ?? value;
  const hostRef = useRef<HTMLDivElement>(null);
  const viewRef = useRef<EditorView | null>(null);
  const compartmentsRef = useRef<EditorCompartments | null>(null);
  compartmentsRef.current ??= createCompartments();
  const compartments = compartmentsRef.current;
  const shownKeyRef = useRef(docKey);
  // The saved text the view holds, so that an unchanged prop costs nothing.
  const savedRef = useRef(saved);
  const callbacks: EditorCallbacks = {
    onChange: props.onChange,
    onCounts: props.onCounts ?? ignoreCounts,
    onSave: props.onSave,
  };
  const latestRef = useRef(callbacks);
  latestRef.current = callbacks;

  useEffect(() => {
    const state = createEditorState(value, {
      mode,
      editable,
      saved,
      compartments,
      callbacks: () => latestRef.current,
    });
    const view = new EditorView({ state, parent: hostRef.current! });
    viewRef.current = view;
    shownKeyRef.current = docKey;
    savedRef.current = saved;
    latestRef.current.onCounts(state.field(documentCounts));
    focusSoon(view, viewRef);
    // Line heights measured before the page's fonts arrived are stale.
    document.fonts?.ready.then(() => {
      if (viewRef.current === view) view.requestMeasure();
    });
    return () => {
      view.destroy();
      if (viewRef.current === view) viewRef.current = null;
    };
    // Created once, from the props at mount; later props reach the view
    // through the effects below.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- see above
  }, []);

  useEffect(() => {
    const view = viewRef.current;
    if (!view || shownKeyRef.current === docKey) return;
    shownKeyRef.current = docKey;
    savedRef.current = saved;
    showDocument(view, value, saved, compartments);
    // An equal text changes nothing in the view, yet the counts belong to another document.
    latestRef.current.onCounts(view.state.field(documentCounts));
    focusSoon(view, viewRef);
  }, [docKey, value, saved, compartments]);

  useEffect(() => {
    const view = viewRef.current;
    if (view && takeExternalText(view, value, saved)) savedRef.current = saved;
    // Only a new value is text from outside: `value` may lag behind what was
    // typed, so a new saved text alone (taken by the effect below) must not
    // put it back into the view.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- see above
  }, [value]);

  useEffect(() => {
    const view = viewRef.current;
    if (!view || savedRef.current === saved) return;
    savedRef.current = saved;
    takeSavedText(view, saved);
  }, [saved]);

  useEffect(() => {
    const view = viewRef.current;
    const extension = modeExtensions(mode);
    if (!view || compartments.mode.get(view.state) === extension) return;
    view.dispatch({ effects: compartments.mode.reconfigure(extension) });
    view.requestMeasure();
  }, [mode, compartments]);

  useEffect(() => {
    const view = viewRef.current;
    const extension = editableExtensions(editable);
    if (!view || compartments.editable.get(view.state) === extension) return;
    view.dispatch({ effects: compartments.editable.reconfigure(extension) });
  }, [editable, compartments]);

  useImperativeHandle(
    ref,
    () => ({
      openSearch() {
        const view = viewRef.current;
        if (!view) return;
        openSearchPanel(view);
        requestAnimationFrame(() => {
          if (viewRef.current !== view) return;
          const field = view.dom.querySelector<HTMLInputElement>("[main-field]");
          field?.focus();
          field?.select();
        });
      },
      findNext() {
        const view = viewRef.current;
        if (view) findNext(view);
      },
      findPrevious() {
        const view = viewRef.current;
        if (view) findPrevious(view);
      },
    }),
    [],
  );

  return <div className="editor-host" ref={hostRef} />;
});

const ignoreCounts = () => undefined;

// A document that opens takes the keyboard, so typing goes into it; done on
// the next frame, outside the update that shows the document. What took the
// keyboard before that frame keeps it: on a busy machine the frame can come
// late, after the user has opened, say, the file tree's name box, which
// would otherwise lose its typing and commit the name it held.
function focusSoon(view: EditorView, current: { current: EditorView | null }) {
  const before = document.activeElement;
  requestAnimationFrame(() => {
    const now = document.activeElement;
    const moved = now !== before && now !== null && now !== document.body;
    if (current.current === view && !moved) view.focus();
  });
}
