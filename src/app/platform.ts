// Where the page runs: inside the shell when the shell's page-side global is
// present, otherwise in a plain browser.
export const isNative: boolean =
  typeof window !== "undefined" && "__TAVRO_SHELL__" in window;
