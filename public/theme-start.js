// Loaded as a classic script from the document's head, so it runs before the
// body is parsed and the first frame already shows the system's theme. The
// window's settings choose and follow the theme once the page has started
// (src/app/theme.ts); this only covers the time before that.
document.documentElement.setAttribute(
  "data-theme",
  window.matchMedia("(prefers-color-scheme: dark)").matches ? "dark" : "light",
);
