import { dragRegionAttribute } from "../app/bridge";

/** Spread onto an element that moves the window when dragged. */
export const dragRegion = { [dragRegionAttribute]: "" } as const;
