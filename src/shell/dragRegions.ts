// Drag regions: pressing the primary button on an element that carries the
// attribute itself (not on a child such as a button) and moving moves the
// window; a double click toggles maximised.
import { startDragging, toggleMaximize } from "./window";

const ignore = () => undefined;

export function attachDragRegions(root: Document, attribute: string): () => void {
  let armed = false;
  const onMouseDown = (e: MouseEvent) => {
    armed = false;
    if (e.button !== 0) return;
    const target = e.target;
    if (!(target instanceof Element) || !target.hasAttribute(attribute)) return;
    e.preventDefault();
    if (e.detail === 2) toggleMaximize().catch(ignore);
    else armed = true;
  };
  // The drag starts with the first move, so that the second press of a
  // double click still reaches the page.
  const onMouseMove = (e: MouseEvent) => {
    if (!armed) return;
    armed = false;
    if (e.buttons & 1) startDragging().catch(ignore);
  };
  const onMouseUp = () => {
    armed = false;
  };
  root.addEventListener("mousedown", onMouseDown);
  root.addEventListener("mousemove", onMouseMove);
  root.addEventListener("mouseup", onMouseUp);
  return () => {
    root.removeEventListener("mousedown", onMouseDown);
    root.removeEventListener("mousemove", onMouseMove);
    root.removeEventListener("mouseup", onMouseUp);
  };
}
