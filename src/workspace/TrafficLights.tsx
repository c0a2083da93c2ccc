import { hasNativeFrame, isMac, isNative } from "../common/platform";
import "./views.css";

/** The area for the window buttons at the left of a title strip. */
export function TrafficLights() {
  if (hasNativeFrame()) return null;
  if (isNative() && isMac) return <span className="traffic-lights-space" aria-hidden="true" />;
  return (
    <div className="traffic-lights" aria-hidden="true">
      <span className="dot close" />
      <span className="dot min" />
      <span className="dot max" />
    </div>
  );
}
