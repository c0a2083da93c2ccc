// The backend's module comes first: its evaluation asks the native side the
// window's first question, which is answered while the rest evaluates.
import { backend } from "./startBackend";
import "./styles/fonts";
import "./styles/index.css";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./app/App";

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <App backend={backend} />
    </StrictMode>,
  );
}
