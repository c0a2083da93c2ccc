// IBM Plex Sans: 400, 400 italic, 500 and 600 in six subsets each.
import "@fontsource/ibm-plex-sans/400.css";
import "@fontsource/ibm-plex-sans/400-italic.css";
import "@fontsource/ibm-plex-sans/500.css";
import "@fontsource/ibm-plex-sans/600.css";
// IBM Plex Mono: 400 and 500 in five subsets, each face limited to its range.
import "./monoFaces.css";
