import type { EditorState } from "@codemirror/state";
import type { SyntaxNode } from "@lezer/common";

/**
 * The diagram code of a fenced block whose whole info string is "mermaid" in
 * any case: the lines between its fences, joined by their line breaks. Null
 * for any other node, for other info strings, and for a block without a code
 * line, which stays ordinary fenced code.
 */
export function mermaidSource(node: SyntaxNode, state: EditorState): string | null {
  if (node.name !== "FencedCode") return null;
  const info = node.getChild("CodeInfo");
  if (!info || state.sliceDoc(info.from, info.to).toLowerCase() !== "mermaid") return null;
  const code = node.getChild("CodeText");
  return code ? state.sliceDoc(code.from, code.to) : null;
}
