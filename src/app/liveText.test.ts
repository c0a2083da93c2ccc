import type { OpenDocument } from "../common/types";
import { describe, expect, test } from "vitest";
import type { DocumentChange } from "../editor";
import { createLiveText } from "./liveText";
import { initialWindowState } from "./features";
import { isDirty, type WindowState } from "./state";
import { createStore } from "../common/store";

const doc = (id: string, text: string, saved = text): OpenDocument => ({
  id,
  path: `/n/${id}.md`,
  name: id,
  saved,
  text,
  writable: true,
  eol: "\n",
});

/** A change report whose text counts how often it was read. */
function report(text: string, modified: boolean) {
  const change = { modified, reads: 0, text: () => (change.reads++, text) };
  return change satisfies DocumentChange;
}

function windowWith(...docs: OpenDocument[]) {
  const store = createStore<WindowState>({
    ...initialWindowState,
    docs,
    activePath: docs[0]!.path,
  });
  return {
    store,
    live: createLiveText(store),
    text: (id: string) => store.get().docs.find((d) => d.id === id)!.text,
  };
}

describe("the shown document's text reaches the state", () => {
  test("at once when the dirty mark changes, else only when flushed", () => {
    const { store, live, text } = windowWith(doc("a", "x"));
    const first = report("xa", true);
    live.changed("a", first);
    expect(text("a")).toBe("xa");
    const keys = ["xab", "xabc", "xabcd"].map((t) => report(t, true));
    for (const change of keys) live.changed("a", change);
    expect(text("a")).toBe("xa");
    expect(keys.map((k) => k.reads)).toEqual([0, 0, 0]);
    expect(isDirty(store.get().docs[0]!)).toBe(true);
    live.flush();
    expect(text("a")).toBe("xabcd");
    expect(keys.map((k) => k.reads)).toEqual([0, 0, 1]);
    live.changed("a", report("x", false));
    expect(isDirty(store.get().docs[0]!)).toBe(false);
  });

  test("a report for another document first brings in the pending one", () => {
    const { live, text } = windowWith(doc("a", "a1", "a0"), doc("b", "b"));
    live.changed("a", report("a2", true));
    live.changed("b", report("b", false));
    expect(text("a")).toBe("a2");
  });

  test("a flush with nothing pending, or for a closed document, changes nothing", () => {
    const { store, live } = windowWith(doc("a", "a"));
    const before = store.get();
    live.flush();
    live.changed("gone", report("g", true));
    live.flush();
    expect(store.get()).toBe(before);
  });
});
