import type { ReactNode } from "react";
// Line icons of the window views, drawn in the current text colour.

/** A folder outline for a recent project: the accent colour when `accent`, else the text's. */
export function RecentFolderIcon({ accent }: { accent: boolean }) {
  return (
    <svg
      className="recent-icon"
      width="16"
      height="14"
      viewBox="0 0 16 14"
      fill="none"
      stroke={accent ? "var(--accent)" : "var(--text)"}
      strokeWidth="1.2"
      aria-hidden="true"
    >
      <path d="M1.5 2.5a1 1 0 0 1 1-1h3.6l1.6 1.8h5.8a1 1 0 0 1 1 1v7.7a1 1 0 0 1-1 1h-11a1 1 0 0 1-1-1z" />
    </svg>
  );
}

/** A page outline for a recent file: the accent colour when `accent`, else the text's. */
export function RecentFileIcon({ accent }: { accent: boolean }) {
  return (
    <svg
      className="recent-icon"
      width="14"
      height="16"
      viewBox="0 0 14 16"
      fill="none"
      stroke={accent ? "var(--accent)" : "var(--text)"}
      strokeWidth="1.2"
      aria-hidden="true"
    >
      <path d="M2.5 1.5h6l3 3v10h-9z" />
      <path d="M8.5 1.5v3h3M4.5 8.5h5M4.5 11h5" />
    </svg>
  );
}

/** A two-headed sideways arrow for the text-width button. */
export function WidthIcon() {
  return (
    <svg
      width="12"
      height="10"
      viewBox="0 0 12 10"
      fill="none"
      stroke="currentColor"
      aria-hidden="true"
    >
      <path d="M1 5h10M3 3 1 5l2 2M9 3l2 2-2 2" />
    </svg>
  );
}

/** A panel with a left column, for the buttons that show and hide the sidebar. */
export function SidebarIcon() {
  return (
    <svg
      width="14"
      height="12"
      viewBox="0 0 14 12"
      fill="none"
      stroke="currentColor"
      aria-hidden="true"
    >
      <rect x="0.75" y="0.75" width="12.5" height="10.5" rx="2" />
      <path d="M5 1v10" />
    </svg>
  );
}

/** A line icon of the tree's strokes, drawn in the current text colour. */
function LineIcon(props: { size: number; className?: string; children: ReactNode }) {
  const { size } = props;
  return (
    <svg
      className={props.className}
      width={size}
      height={size}
      viewBox={`0 0 ${size} ${size}`}
      fill="none"
      stroke="currentColor"
      strokeWidth="1.2"
      aria-hidden="true"
    >
      {props.children}
    </svg>
  );
}

/** The disclosure arrow of a folder row, turned down while the folder is open. */
export const TwistyIcon = ({ open }: { open: boolean }) => (
  <LineIcon size={8} className={open ? "twisty open" : "twisty"}>
    <path d="M2.5 1 5.5 4l-3 3" />
  </LineIcon>
);

/** A page with a plus, for the tree's new-note tool. */
export const NewNoteIcon = () => (
  <LineIcon size={14}>
    <path d="M8.5 1.5h-5.5v11h8v-8z" />
    <path d="M8.5 1.5v3h3M7 6.5v4M5 8.5h4" />
  </LineIcon>
);

/** A folder with a plus, for the tree's new-folder tool. */
export const NewFolderIcon = () => (
  <LineIcon size={14}>
    <path d="M1.5 3a1 1 0 0 1 1-1h3l1.3 1.5h4.7a1 1 0 0 1 1 1v6.5a1 1 0 0 1-1 1h-9a1 1 0 0 1-1-1z" />
    <path d="M7 6v4M5 8h4" />
  </LineIcon>
);
