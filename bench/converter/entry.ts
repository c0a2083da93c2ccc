// What the converter benchmark runs in Node: the converter and its inputs.
export { markdownToHtml } from "../../src/render/markdownToHtml";
export { markedUpNote } from "./note";
