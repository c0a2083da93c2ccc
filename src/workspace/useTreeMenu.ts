// The file tree's context menu: where it is open and for which item.
import { useCallback, useEffect, useState } from "react";
import type { TreeNode } from "../common/wire";

/** Where the context menu opens and for which item. */
export interface TreeMenu {
  /** The pointer's viewport position when the menu was asked for. */
  x: number;
  y: number;
  /** The item clicked, or null for the sidebar's empty area. */
  node: TreeNode | null;
}

/** The open menu, and the calls that show and hide it. */
export interface TreeMenuState {
  /** The open menu, or null. */
  menu: TreeMenu | null;
  open(menu: TreeMenu): void;
  close(): void;
}

/**
 * The open menu, which closes on a mouse-down anywhere in the window (the
 * menu itself stops its own from getting there), on Escape, and when the
 * window loses the focus. Its window listeners exist only while it is open;
 * `open` and `close` keep their identity.
 */
export function useTreeMenu(): TreeMenuState {
  const [menu, setMenu] = useState<TreeMenu | null>(null);
  const open = useCallback((menu: TreeMenu) => setMenu(menu), []);
  const close = useCallback(() => setMenu(null), []);

  useEffect(() => {
    if (!menu) return;
    const onKey = (e: KeyboardEvent) => e.key === "Escape" && close();
    window.addEventListener("mousedown", close);
    window.addEventListener("keydown", onKey);
    window.addEventListener("blur", close);
    return () => {
      window.removeEventListener("mousedown", close);
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("blur", close);
    };
  }, [menu, close]);

  return { menu, open, close };
}
