// The page side of the shell's updater over a stand-in shell: the check and
// its time-out, and a download-and-install reporting only its own events.
import { afterEach, expect, test, vi } from "vitest";
import { updatesNotSetUp, type UpdateDownloadEvent } from "../common/types";
import { check, downloadEvent, timeoutText, Update } from "./updater";
import { fakeShellPerTest } from "../test/shell";

const shell = fakeShellPerTest();
afterEach(() => {
  vi.useRealTimers();
});

const release = { rid: 3, version: "2.0.0", notes: "Faster.", date: null };

test("a check answers the release as a handle, null, or that updates are not set up", async () => {
  shell().answers.set("shell:updater_check", () => null);
  expect(await check({ timeout: 15000 })).toBeNull();
  shell().answers.set("shell:updater_check", () => "unconfigured");
  expect(await check({ timeout: 15000 })).toBe(updatesNotSetUp);
  shell().answers.set("shell:updater_check", () => release);
  const update = await check({ timeout: 15000 });
  expect(update).toBeInstanceOf(Update);
  if (!(update instanceof Update)) return;
  expect([update.version, update.body]).toEqual(["2.0.0", "Faster."]);
  shell().answers.set("shell:updater_release", () => null);
  await update.close();
  expect(shell().calls.at(-1)).toEqual({ cmd: "shell:updater_release", args: { rid: 3 } });
});

test("a check fails with the service's text", async () => {
  shell().answers.set("shell:updater_check", () => {
    throw "Could not fetch a valid release JSON from the remote (status 500)";
  });
  await expect(check({ timeout: 15000 })).rejects.toBe(
    "Could not fetch a valid release JSON from the remote (status 500)",
  );
});

test("a check that outlasts its time-out fails, and its late handle is released", async () => {
  vi.useFakeTimers();
  let answer: (value: unknown) => void = () => undefined;
  shell().answers.set("shell:updater_check", () => new Promise((resolve) => (answer = resolve)));
  shell().answers.set("shell:updater_release", () => null);
  const checked = check({ timeout: 15000 });
  const failed = expect(checked).rejects.toBe(timeoutText(15000));
  await vi.advanceTimersByTimeAsync(15000);
  await failed;
  expect(timeoutText(15000)).toBe("The update check timed out after 15000 ms");
  answer(release);
  await vi.advanceTimersByTimeAsync(0);
  expect(shell().commands().at(-1)).toBe("shell:updater_release");
});

test("download-and-install listens first, reports its own events, and stops listening", async () => {
  shell().answers.set("shell:updater_check", () => release);
  const update = (await check()) as Update;
  const seen: UpdateDownloadEvent[] = [];
  shell().answers.set("shell:updater_download_and_install", (args) => {
    expect(shell().listeners(downloadEvent)).toBe(1);
    shell().emit(downloadEvent, { rid: 3, event: "Started", contentLength: 10 });
    shell().emit(downloadEvent, { rid: 4, event: "Progress", chunkLength: 99 });
    shell().emit(downloadEvent, { rid: 3, event: "Progress", chunkLength: 10 });
    shell().emit(downloadEvent, { rid: 3, event: "Finished" });
    return args.rid === 3 ? null : Promise.reject("wrong handle");
  });
  await update.downloadAndInstall((e) => seen.push(e));
  expect(seen).toEqual([
    { event: "Started", data: { contentLength: 10 } },
    { event: "Progress", data: { chunkLength: 10 } },
    { event: "Finished" },
  ]);
  expect(shell().listeners(downloadEvent)).toBe(0);

  shell().answers.set("shell:updater_download_and_install", () => {
    throw "The signature verification failed";
  });
  await expect(update.downloadAndInstall(() => undefined)).rejects.toBe(
    "The signature verification failed",
  );
  expect(shell().listeners(downloadEvent)).toBe(0);
});
