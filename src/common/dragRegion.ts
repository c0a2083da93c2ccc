// Drag regions: elements that move the window when dragged. The views mark
// them; inside the desktop shell the backend makes them work.

/** The attribute that makes an element a drag region of its window. */
export const dragRegionAttribute = "data-drag-region";

/** Spread onto an element that moves the window when dragged. */
export const dragRegion = { [dragRegionAttribute]: "" } as const;
