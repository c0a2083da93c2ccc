// The editor is a module of its own, fetched when a document first needs it
// (and ahead of that once the window has started), so that a window starts
// without parsing it.
import { forwardRef, lazy, Suspense } from "react";
import type { EditorHandle, EditorProps } from "../editor";

const loadEditor = () => import("../editor");

const EditorModule = lazy(() => loadEditor().then((m) => ({ default: m.Editor })));

/**
 * The editor, fetched on its first render: shows nothing until the module has
 * arrived, then passes the props and the ref through unchanged.
 */
export const LazyEditor = forwardRef<EditorHandle, EditorProps>(function LazyEditor(props, ref) {
  return (
    <Suspense fallback={null}>
      <EditorModule ref={ref} {...props} />
    </Suspense>
  );
});

/** Starts fetching the editor without waiting for it. */
export function preloadEditor(): void {
  void loadEditor();
}
