// The names of the native commands the page calls: the one list every call
// goes through, checked by a test against the native program's table. A name
// here that the native side lacks fails there with "Command <name> not found".
export const commandNames = [
  "read_file",
  "save_file",
  "read_dir_tree",
  "count_markdown",
  "create_file",
  "create_dir",
  "rename_path",
  "reveal_in_finder",
  "load_recents",
  "save_recents",
  "load_settings",
  "save_settings",
  "open_new_window",
  "window_ready",
  "report_window_docs",
  "set_watch",
  "cancel_quit",
  "claim_update_check",
  "download_update",
  "restart_for_update",
  "default_app_status",
  "make_default_app",
] as const;

/** A name the native side's command table serves; `invoke` takes no other. */
export type CommandName = (typeof commandNames)[number];
