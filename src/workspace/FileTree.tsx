// The sidebar of a project window: the folder's tree of folders and notes,
// with folding, selection, inline create and rename, a context menu and
// moving by drag. It keeps only view state; every change on disk goes
// through `actions`, whose owner also reloads the tree. The inline edit, the
// context menu and dragging are hooks of their own beside it.
import {
  forwardRef,
  memo,
  useCallback,
  useEffect,
  useImperativeHandle,
  useMemo,
  useRef,
  useState,
  type MouseEvent as ReactMouseEvent,
  type ReactNode,
} from "react";
import type { TreeNode } from "../common/wire";
import type { FileTreeHandle, TreeActions } from "../common/types";
import { parentDir } from "../common/paths";
import { formatShortcut, revealLabel } from "../common/platform";
import { useReadable, type Store } from "../common/store";
import { InlineNameEditor } from "./InlineNameEditor";
import { NewFolderIcon, NewNoteIcon, TwistyIcon } from "./icons";
import { ancestorDirs, selectionFolder } from "./tree";
import { useInlineEdit, type TreeEdit } from "./useInlineEdit";
import { useTreeDrag, type TreeDrag } from "./useTreeDrag";
import { useTreeMenu } from "./useTreeMenu";
import "./tree.css";

/**
 * The folder to show, the selected path, the call for a click on a file, the
 * actions that change the disk, and what to show above the header.
 */
export interface FileTreeProps {
  root: TreeNode;
  /** The active document's path. */
  selectedPath: string | null;
  onSelect: (path: string) => void;
  actions: TreeActions;
  /** Shown above the header. */
  top?: ReactNode;
}

/** The header's tools: what each starts in the selection's folder. */
const tools = [
  ["create-file", `New note (${formatShortcut("Mod+N")})`, NewNoteIcon],
  ["create-dir", `New folder (${formatShortcut("Shift+Mod+N")})`, NewFolderIcon],
] as const;

/** A tree row's left padding in pixels at `depth` (0 for the root's children). */
export const rowPad = (depth: number) => 6 + 14 * depth;

interface RowHandlers {
  mouseDown(node: TreeNode, e: ReactMouseEvent): void;
  click(node: TreeNode, e: ReactMouseEvent): void;
  contextMenu(node: TreeNode, e: ReactMouseEvent): void;
  commit(name: string): void;
  cancel(): void;
}

/** What every row reads; a new object whenever any of it changes. */
interface TreeView {
  expanded: ReadonlySet<string>;
  selectedPath: string | null;
  dropTarget: string | null;
  draggingPath: string | null;
  edit: TreeEdit | null;
  handlers: RowHandlers;
}

const FileRow = memo(function FileRow(props: {
  node: TreeNode;
  depth: number;
  selected: boolean;
  dragging: boolean;
  handlers: RowHandlers;
}) {
  const { node, handlers } = props;
  let className = "tree-row";
  if (props.selected) className += " selected";
  if (props.dragging) className += " dragging";
  return (
    <button
      type="button"
      className={className}
      style={{ paddingLeft: rowPad(props.depth) }}
      title={node.path}
      onMouseDown={(e) => handlers.mouseDown(node, e)}
      onClick={(e) => handlers.click(node, e)}
      onContextMenu={(e) => handlers.contextMenu(node, e)}
    >
      <span className="spacer" />
      <span className="tree-label">{node.name}</span>
    </button>
  );
});

function CreateRow({ edit, depth, view }: { edit: TreeEdit; depth: number; view: TreeView }) {
  const note = edit.kind === "create-file";
  return (
    <InlineNameEditor
      initial={note ? "Untitled.md" : "New Folder"}
      selectStem
      pad={rowPad(depth)}
      onCommit={view.handlers.commit}
      onCancel={view.handlers.cancel}
    />
  );
}

const Branch = memo(function Branch(props: {
  nodes: readonly TreeNode[];
  depth: number;
  view: TreeView;
}) {
  const { depth, view } = props;
  return (
    <>
      {props.nodes.map((node) =>
        node.dir ? (
          <DirGroup key={node.path} node={node} depth={depth} view={view} />
        ) : view.edit?.kind === "rename" && view.edit.path === node.path ? (
          <InlineNameEditor
            key={node.path}
            initial={node.name}
            selectStem
            pad={rowPad(depth)}
            onCommit={view.handlers.commit}
            onCancel={view.handlers.cancel}
          />
        ) : (
          <FileRow
            key={node.path}
            node={node}
            depth={depth}
            selected={node.path === view.selectedPath}
            dragging={node.path === view.draggingPath}
            handlers={view.handlers}
          />
        ),
      )}
    </>
  );
});

const DirGroup = memo(function DirGroup(props: { node: TreeNode; depth: number; view: TreeView }) {
  const { node, depth, view } = props;
  const { edit, handlers } = view;
  const open = view.expanded.has(node.path);
  const createHere = edit && edit.kind !== "rename" && edit.dir === node.path ? edit : null;
  let className = "tree-row dir";
  if (view.dropTarget === node.path) className += " drop-target";
  if (view.draggingPath === node.path) className += " dragging";
  return (
    <div className="tree-group">
      {edit?.kind === "rename" && edit.path === node.path ? (
        <InlineNameEditor
          initial={node.name}
          selectStem={false}
          pad={rowPad(depth)}
          onCommit={handlers.commit}
          onCancel={handlers.cancel}
        />
      ) : (
        <button
          type="button"
          className={className}
          style={{ paddingLeft: rowPad(depth) }}
          data-drop-dir={node.path}
          title={node.path}
          onMouseDown={(e) => handlers.mouseDown(node, e)}
          onClick={(e) => handlers.click(node, e)}
          onContextMenu={(e) => handlers.contextMenu(node, e)}
        >
          <TwistyIcon open={open} />
          <span className="tree-label">{node.name}</span>
        </button>
      )}
      {(open || createHere) && (
        <>
          {createHere && <CreateRow edit={createHere} depth={depth + 1} view={view} />}
          {open && <Branch nodes={node.children ?? []} depth={depth + 1} view={view} />}
        </>
      )}
    </div>
  );
});

/** The dragged item's name, following the pointer; only it renders as the pointer moves. */
function DragGhost({ drag }: { drag: Store<TreeDrag | null> }) {
  const d = useReadable(drag);
  if (!d) return null;
  return (
    <div className="drag-ghost" style={{ left: d.x + 12, top: d.y + 8 }}>
      {d.name}
    </div>
  );
}

function withAncestors(expanded: ReadonlySet<string>, root: TreeNode, path: string | null) {
  const add = [root.path, ...((path !== null && ancestorDirs(root, path)) || [])];
  if (add.every((p) => expanded.has(p))) return expanded;
  return new Set([...expanded, ...add]);
}

/**
 * Shows `root`'s folders and notes. A click on a folder folds or unfolds it, on a file
 * calls `onSelect`; the selection's folders open by themselves. New items, renames,
 * reveals and moves go to `actions`; the handle starts a new item in the selection's folder.
 */
export const FileTree = forwardRef<FileTreeHandle, FileTreeProps>(function FileTree(props, ref) {
  const { root, selectedPath, onSelect, actions } = props;
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(() =>
    withAncestors(new Set(), root, selectedPath),
  );
  const inline = useInlineEdit(actions);
  const menus = useTreeMenu();
  const drags = useTreeDrag({
    onMove: (path, folder) => void actions.onMove(path, folder),
    onHover: (folder) => setExpanded((x) => (x.has(folder) ? x : new Set([...x, folder]))),
  });
  const { edit } = inline;
  const { menu } = menus;

  // What the imperative handle and the stable row handlers read.
  const live = useRef({ root, selectedPath, onSelect });
  live.current = { root, selectedPath, onSelect };

  useEffect(() => {
    setExpanded((e) => withAncestors(e, root, selectedPath));
  }, [root, selectedPath]);

  const { start: startEdit, commit, cancel } = inline;
  const { open: openMenu, close: closeMenu } = menus;
  const { arm, swallowsClick } = drags;
  const startCreate = useCallback(
    (kind: "create-file" | "create-dir", dir: string) => {
      setExpanded((e) => (e.has(dir) ? e : new Set([...e, dir])));
      closeMenu();
      startEdit({ kind, dir });
    },
    [closeMenu, startEdit],
  );

  useImperativeHandle(
    ref,
    () => ({
      newNote: () => {
        const { root, selectedPath } = live.current;
        startCreate("create-file", selectionFolder(root, selectedPath));
      },
      newFolder: () => {
        const { root, selectedPath } = live.current;
        startCreate("create-dir", selectionFolder(root, selectedPath));
      },
    }),
    [startCreate],
  );

  const handlers = useMemo<RowHandlers>(
    () => ({
      mouseDown: (node, e) => arm(node, e.button, e.clientX, e.clientY),
      click(node, e) {
        // The click that ends a drag, and clicks of other buttons, do nothing.
        if (swallowsClick() || e.button !== 0) return;
        if (!node.dir) live.current.onSelect(node.path);
        else
          setExpanded((e) => {
            const next = new Set(e);
            if (!next.delete(node.path)) next.add(node.path);
            return next;
          });
      },
      contextMenu(node, e) {
        e.preventDefault();
        e.stopPropagation();
        openMenu({ x: e.clientX, y: e.clientY, node });
      },
      commit,
      cancel,
    }),
    [arm, swallowsClick, openMenu, commit, cancel],
  );

  const { dropTarget, draggingPath } = drags;
  const view = useMemo<TreeView>(
    () => ({ expanded, selectedPath, dropTarget, draggingPath, edit, handlers }),
    [expanded, selectedPath, dropTarget, draggingPath, edit, handlers],
  );

  const menuFolder = (node: TreeNode | null) =>
    node === null ? root.path : node.dir ? node.path : parentDir(node.path);
  const menuItem = (label: string, action: () => void) => (
    <button
      type="button"
      role="menuitem"
      onClick={() => {
        closeMenu();
        action();
      }}
    >
      {label}
    </button>
  );
  const rootCreate = edit && edit.kind !== "rename" && edit.dir === root.path ? edit : null;

  return (
    <div
      className={draggingPath !== null ? "sidebar is-dragging" : "sidebar"}
      onContextMenu={(e) => {
        e.preventDefault();
        openMenu({ x: e.clientX, y: e.clientY, node: null });
      }}
    >
      {props.top}
      <div
        className={dropTarget === root.path ? "sidebar-header drop-target" : "sidebar-header"}
        data-drop-dir={root.path}
      >
        <span className="sidebar-title" title={root.path}>
          {root.name}
        </span>
        <span className="sidebar-tools">
          {tools.map(([kind, title, Icon]) => (
            <button
              key={kind}
              type="button"
              className="icon-btn small"
              title={title}
              onClick={() => startCreate(kind, selectionFolder(root, selectedPath))}
            >
              <Icon />
            </button>
          ))}
        </span>
      </div>
      <div className="tree" data-drop-dir={root.path}>
        {rootCreate && <CreateRow edit={rootCreate} depth={0} view={view} />}
        <Branch nodes={root.children ?? []} depth={0} view={view} />
      </div>
      <DragGhost drag={drags.drag} />
      {menu && (
        <div
          className="context-menu"
          role="menu"
          style={{ left: menu.x, top: menu.y }}
          onMouseDown={(e) => e.stopPropagation()}
          onContextMenu={(e) => {
            e.preventDefault();
            e.stopPropagation();
          }}
        >
          {menuItem("New Note", () => startCreate("create-file", menuFolder(menu.node)))}
          {menuItem("New Folder", () => startCreate("create-dir", menuFolder(menu.node)))}
          {menu.node && (
            <>
              <div className="context-sep" />
              {menuItem("Rename", () => startEdit({ kind: "rename", path: menu.node!.path }))}
              {menuItem(revealLabel, () => void actions.onReveal(menu.node!.path))}
            </>
          )}
        </div>
      )}
    </div>
  );
});
