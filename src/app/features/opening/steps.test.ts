// The start-up query, the report of a window's documents and the judging of
// paths handed to a window from outside.
import { describe, expect, test } from "vitest";
import { testDoc } from "../../../test/documents";
import {
  readStartupQuery,
  routePaths,
  savedDocsKey,
  windowReport,
  type StartupQuery,
} from "./steps";

const doc = testDoc;

describe("readStartupQuery", () => {
  const cases: Array<[string, StartupQuery]> = [
    ["", { first: null, settings: false }],
    ["?x=1", { first: null, settings: false }],
    ["?new=1", { first: { kind: "new" }, settings: false }],
    ["?new=", { first: null, settings: false }],
    // The router's encoding of a Windows-style path, decoded exactly once.
    [
      "?open=C%3A%2Fnotes%2F100%25%20done.md",
      { first: { kind: "open", path: "C:/notes/100% done.md" }, settings: false },
    ],
    [
      "?open=%2Fhome%2Fu%2FMy%20Notes%2Fd%C3%ADa%201.md",
      { first: { kind: "open", path: "/home/u/My Notes/día 1.md" }, settings: false },
    ],
    ["?open=a%2Bb.md", { first: { kind: "open", path: "a+b.md" }, settings: false }],
    ["?open=a+b.md", { first: { kind: "open", path: "a b.md" }, settings: false }],
    ["?open=", { first: { kind: "open", path: "" }, settings: false }],
    ["?folder=%2Fn", { first: { kind: "folder", path: "/n" }, settings: false }],
    ["?pick=file", { first: { kind: "pick", what: "file" }, settings: false }],
    ["?pick=folder", { first: { kind: "pick", what: "folder" }, settings: false }],
    ["?pick=other", { first: null, settings: false }],
    // Precedence: new, then open, then folder, then pick; settings besides.
    ["?pick=file&folder=%2Fn&open=%2Fa.md&new=1", { first: { kind: "new" }, settings: false }],
    ["?new=&open=%2Fa.md&folder=%2Fn", { first: { kind: "open", path: "/a.md" }, settings: false }],
    ["?pick=file&folder=%2Fn", { first: { kind: "folder", path: "/n" }, settings: false }],
    ["?new=1&settings=1", { first: { kind: "new" }, settings: true }],
    ["?settings=1", { first: null, settings: true }],
    ["?settings=", { first: null, settings: false }],
  ];
  test.each(cases)("%s", (search, expected) => {
    expect(readStartupQuery(search)).toEqual(expected);
  });
});

test("savedDocsKey: saved documents' paths in code unit order, untitled ones left out", () => {
  const docs = [
    doc("/n/b.md"),
    doc("untitled-1", { untitled: true }),
    doc("/n/B.md"),
    doc("/n/a.md"),
  ];
  expect(savedDocsKey(docs)).toBe("/n/B.md\n/n/a.md\n/n/b.md");
  expect(savedDocsKey([doc("untitled-2", { untitled: true })])).toBe("");
});

describe("windowReport", () => {
  test("a start-up open in flight counts as what it opens", () => {
    expect(windowReport(null, [], null)).toEqual({ root: null, docs: [] });
    expect(windowReport(null, [], "/n/z.md")).toEqual({ root: null, docs: ["/n/z.md"] });
    expect(windowReport(null, [doc("/n/z.md")], "/n/z.md")).toEqual({
      root: null,
      docs: ["/n/z.md"],
    });
    expect(windowReport(null, [doc("/n/b.md")], "/n/a.md")).toEqual({
      root: null,
      docs: ["/n/a.md", "/n/b.md"],
    });
    expect(windowReport(null, [], "/n")).toEqual({ root: "/n", docs: [] });
    expect(windowReport("/f", [doc("/f/a.md")], null)).toEqual({ root: "/f", docs: ["/f/a.md"] });
  });
});

describe("routePaths", () => {
  const inFolder = { root: "/F", docs: [doc("/F/a.md")] };
  const native = { native: true, empty: false };
  test.each([
    ["/F/a.md", "activate"],
    ["/F/sub/b.md", "tab"],
    ["/F", "newWindow"],
    ["/Fx/c.md", "newWindow"],
    ["/elsewhere/d.md", "newWindow"],
    ["/f/b.md", "newWindow"],
  ])("a window with folder /F and /F/a.md open: %s → %s", (path, then) => {
    expect(routePaths([path], inFolder, native)).toEqual([{ path, then }]);
  });

  test("an empty window opens the first path and sends the rest to new windows", () => {
    expect(
      routePaths(["/x.md", "/y.md"], { root: null, docs: [] }, { native: true, empty: true }),
    ).toEqual([
      { path: "/x.md", then: "open" },
      { path: "/y.md", then: "newWindow" },
    ]);
  });

  test("a window that is opening its start-up file is not empty", () => {
    expect(routePaths(["/x.md"], { root: null, docs: [] }, native)).toEqual([
      { path: "/x.md", then: "newWindow" },
    ]);
  });

  test("in a plain browser every other path opens here", () => {
    expect(routePaths(["/x.md"], inFolder, { native: false, empty: false })).toEqual([
      { path: "/x.md", then: "open" },
    ]);
  });
});
