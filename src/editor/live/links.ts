/**
 * Keeps every link inside `element` from being followed: a click (also one
 * made with the middle button, or Enter on a focused link) does nothing. A
 * note's links could otherwise take the page itself elsewhere, or reload it
 * with a query of the note's choosing.
 */
export function keepLinksInPlace(element: HTMLElement): void {
  const stop = (event: Event) => event.preventDefault();
  element.addEventListener("click", stop);
  element.addEventListener("auxclick", stop);
}
