// Moving an item of the file tree into another folder by dragging it.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { TreeNode } from "../common/wire";
import { createStore, type Store } from "../common/store";
import { acceptedDropTarget } from "./tree";

/** The item being dragged and where the pointer is, which the drag ghost follows. */
export interface TreeDrag {
  path: string;
  name: string;
  isDir: boolean;
  /** The pointer's current viewport position. */
  x: number;
  y: number;
}

/** A move this far (Euclidean, in pixels) from the mouse-down starts a drag. */
export const dragThreshold = 5;
/** Held this long over a closed folder, a drag opens it. */
export const hoverExpandMs = 600;

/** What a drag reports to its owner; both are called only for a folder the item may go into. */
export interface TreeDragOptions {
  /** A drop: the dragged item's path and the folder it goes into. */
  onMove(path: string, folder: string): void;
  /** The drag has been held over this folder for `hoverExpandMs`. */
  onHover(folder: string): void;
}

/** The drag as the tree reads it, and the two calls its rows make. */
export interface TreeDragState {
  /** The drag under way, updated on every pointer move; only its readers render again. */
  drag: Store<TreeDrag | null>;
  /** The dragged item's path, or null. */
  draggingPath: string | null;
  /** The folder a drop would move the item into, or null. */
  dropTarget: string | null;
  /** A mouse-down on a row: the primary button arms a drag of the row's item. */
  arm(node: TreeNode, button: number, x: number, y: number): void;
  /** Whether a click is the one that ends a drag, which must do nothing. */
  swallowsClick(): boolean;
}

/**
 * Watches the pointer on the whole window for the component's lifetime.
 * An armed item starts dragging once the pointer is `dragThreshold` away;
 * each later move hit-tests once for the nearest `data-drop-dir` under the
 * pointer, kept only when the item may go there (`acceptedDropTarget`), and
 * a target held for `hoverExpandMs` is reported to `onHover`. A mouse-up
 * anywhere ends it all and, with a drag and a target, calls `onMove`; the
 * click the browser sends right after a drag is swallowed until the next
 * turn of the event loop. `arm` and `swallowsClick` keep their identity;
 * the options are read at the moment they are called.
 */
export function useTreeDrag(options: TreeDragOptions): TreeDragState {
  const [draggingPath, setDraggingPath] = useState<string | null>(null);
  const [dropTarget, setDropTarget] = useState<string | null>(null);
  const drag = useMemo(() => createStore<TreeDrag | null>(null), []);
  const latest = useRef(options);
  latest.current = options;
  const target = useRef<string | null>(null);
  const armed = useRef<{ node: TreeNode; x: number; y: number } | null>(null);
  const swallowClick = useRef(false);
  const hoverTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const arm = useCallback((node: TreeNode, button: number, x: number, y: number) => {
    if (button === 0) armed.current = { node, x, y };
  }, []);
  const swallowsClick = useCallback(() => swallowClick.current, []);

  useEffect(() => {
    const stopHover = () => {
      if (hoverTimer.current !== null) clearTimeout(hoverTimer.current);
      hoverTimer.current = null;
    };
    const onMove = (e: MouseEvent) => {
      const start = armed.current;
      if (!start) return;
      const current = drag.get();
      if (!current) {
        if (Math.hypot(e.clientX - start.x, e.clientY - start.y) < dragThreshold) return;
        const { node } = start;
        drag.update(() => ({
          path: node.path,
          name: node.name,
          isDir: node.dir,
          x: e.clientX,
          y: e.clientY,
        }));
        setDraggingPath(node.path);
        swallowClick.current = true;
        return;
      }
      drag.update(() => ({ ...current, x: e.clientX, y: e.clientY }));
      const over = document.elementFromPoint(e.clientX, e.clientY)?.closest("[data-drop-dir]");
      const next = acceptedDropTarget(current.path, over?.getAttribute("data-drop-dir") ?? null);
      if (next === target.current) return;
      stopHover();
      if (next !== null)
        hoverTimer.current = setTimeout(() => {
          hoverTimer.current = null;
          latest.current.onHover(next);
        }, hoverExpandMs);
      target.current = next;
      setDropTarget(next);
    };
    const onUp = () => {
      const current = drag.get();
      const folder = target.current;
      armed.current = null;
      stopHover();
      drag.update(() => null);
      setDraggingPath(null);
      setDropTarget(null);
      target.current = null;
      if (current && folder !== null) latest.current.onMove(current.path, folder);
      if (swallowClick.current) setTimeout(() => (swallowClick.current = false), 0);
    };
    window.addEventListener("mousemove", onMove);
    window.addEventListener("mouseup", onUp);
    return () => {
      window.removeEventListener("mousemove", onMove);
      window.removeEventListener("mouseup", onUp);
      stopHover();
    };
  }, [drag]);

  return { drag, draggingPath, dropTarget, arm, swallowsClick };
}
