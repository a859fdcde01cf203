// Page entry: mounts the viewer and nothing else.
import { createRoot } from "react-dom/client";
import { Viewer } from "./app/Viewer";
import "./styles/index.css";

const root = document.getElementById("root");
if (root) createRoot(root).render(<Viewer />);
