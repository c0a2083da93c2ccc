import type { OpenDocument } from "../common/types";
import { describe, expect, test } from "vitest";
import { dirtyPathsOf, saveStatusOf, windowTitle } from "./state";

const doc = (change: Partial<OpenDocument> = {}): OpenDocument => ({
  id: "doc-1",
  path: "/n/note.md",
  name: "note.md",
  saved: "a",
  text: "a",
  writable: true,
  eol: "\n",
  ...change,
});

describe("save status", () => {
  test.each([
    { name: "no document", active: null, saving: false, status: "saved" },
    { name: "clean", active: doc(), saving: false, status: "saved" },
    { name: "dirty", active: doc({ text: "b" }), saving: false, status: "unsaved" },
    { name: "saving beats dirty", active: doc({ text: "b" }), saving: true, status: "saving" },
    {
      name: "conflict",
      active: doc({ text: "b", diskChanged: true }),
      saving: false,
      status: "conflict",
    },
    {
      name: "saving beats conflict",
      active: doc({ text: "b", diskChanged: true }),
      saving: true,
      status: "saving",
    },
    {
      name: "read-only beats everything",
      active: doc({ text: "b", writable: false, diskChanged: true }),
      saving: true,
      status: "readonly",
    },
  ])("$name → $status", ({ active, saving, status }) => {
    const docs = active ? [active] : [];
    const savingPaths = new Map(saving ? [["/n/note.md", 1]] : []);
    expect(saveStatusOf(active, savingPaths, dirtyPathsOf(docs))).toBe(status);
  });
});

describe("window title", () => {
  test.each([
    { name: "welcome screen", active: null, title: "Tavro" },
    { name: "clean note", active: doc(), title: "note.md — Tavro" },
    { name: "dirty note", active: doc({ text: "b" }), title: "• note.md — Tavro" },
    {
      name: "untitled",
      active: doc({ path: "untitled-1", name: "Untitled.md" }),
      title: "Untitled.md — Tavro",
    },
  ])("$name", ({ active, title }) => {
    expect(windowTitle(active, dirtyPathsOf(active ? [active] : []))).toBe(title);
  });
});
