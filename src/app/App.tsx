import { isNative } from "./platform";

// The root controller. It owns every flow of the window; views receive data
// and callbacks from it.
export function App() {
  return (
    <div className="app" data-frame={isNative ? "native" : "browser"}>
      <div className="window" />
    </div>
  );
}
