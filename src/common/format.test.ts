import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { relativeTime } from "./format";

describe("relativeTime", () => {
  const zone = process.env.TZ;
  beforeAll(() => {
    // A zone with daylight-saving time, so a 23-hour day is among the cases.
    process.env.TZ = "Europe/Berlin";
  });
  afterAll(() => {
    process.env.TZ = zone;
  });
  const at = (text: string) => new Date(text).getTime();

  it.each([
    ["late yesterday, read after midnight", "2026-03-13T23:50", "2026-03-14T00:10", "Yesterday"],
    ["earlier today", "2026-03-14T07:05", "2026-03-14T18:00", "Today, 07:05"],
    ["just after midnight today", "2026-03-14T00:01", "2026-03-14T23:59", "Today, 00:01"],
    ["in the future", "2026-03-20T21:30", "2026-03-14T10:00", "Today, 21:30"],
    ["two days back", "2026-03-12T23:59", "2026-03-14T00:00", "2 days ago"],
    ["six days back", "2026-03-08T12:00", "2026-03-14T12:00", "6 days ago"],
    ["seven days back", "2026-03-07T12:00", "2026-03-14T12:00", "7 Mar"],
    ["ten days back", "2026-03-04T09:00", "2026-03-14T09:00", "4 Mar"],
    ["across the clock change", "2026-03-29T12:00", "2026-03-30T01:00", "Yesterday"],
    ["a week across the clock change", "2026-03-26T08:00", "2026-04-02T08:00", "26 Mar"],
    ["last year", "2025-12-31T08:00", "2026-01-14T08:00", "31 Dec"],
  ])("%s", (_, time, now, expected) => {
    expect(relativeTime(at(time), at(now))).toBe(expected);
  });
});
