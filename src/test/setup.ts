// happy-dom fires "selectionchange" synchronously, inside whatever changed
// the selection, and for every change, even to the same place; browsers
// queue it as a task of its own. An editor that has the focus sets the
// selection inside its own updates and would re-enter them, so the page's
// tests run without the event: selections there change through the editor.
const dispatch = document.dispatchEvent.bind(document);
document.dispatchEvent = (event: Event): boolean =>
  event.type === "selectionchange" ? true : dispatch(event);
