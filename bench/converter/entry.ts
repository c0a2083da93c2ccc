// What the converter benchmark runs, in Node and in the real program's web
// view: the converter, its inputs and its measurement.
export { markdownToHtml } from "../../src/render/markdown";
export { markedUpNote } from "../../src/test/fixtures/markedUpNote";
export { measureConverter } from "./measure";
