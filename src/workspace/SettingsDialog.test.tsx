// The settings dialog and its default-app row, with the system's answers
// stubbed.
import { act, type ReactElement } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, test, vi } from "vitest";
import { defaultSettings, type DefaultAppStatus, type Settings } from "../common/wire";
import { DefaultAppRow } from "./DefaultAppRow";
import { SettingsDialog } from "./SettingsDialog";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const roots: Root[] = [];
afterEach(() => {
  for (const root of roots.splice(0)) act(() => root.unmount());
  document.body.innerHTML = "";
});

async function render(element: ReactElement) {
  const container = document.createElement("div");
  document.body.appendChild(container);
  const root = createRoot(container);
  roots.push(root);
  await act(async () => root.render(element));
  return { container, root };
}

const settle = () => act(async () => new Promise((r) => setTimeout(r, 0)));
const $ = (selector: string) => document.querySelector<HTMLElement>(selector);
const row = () => {
  const hint = $(".settings-row:has(.settings-label > div:first-child) .settings-hint");
  const button = $(".settings-row .btn") as HTMLButtonElement | null;
  return (
    button && { hint: hint?.textContent, button: button.textContent, disabled: button.disabled }
  );
};

const status = (method: string, isDefault: boolean | null): DefaultAppStatus => ({
  method,
  isDefault,
});

describe("DefaultAppRow", () => {
  test.each<[string, () => Promise<DefaultAppStatus>, ReturnType<typeof row>]>([
    ["no way to change it", async () => status("none", null), null],
    ["a status that cannot be had", () => Promise.reject("no"), null],
    [
      "the program can make itself the default",
      async () => status("set", false),
      {
        hint: "Open .md files in Tavro from the file manager.",
        button: "Make Default",
        disabled: false,
      },
    ],
    [
      "the program cannot tell",
      async () => status("set", null),
      {
        hint: "Open .md files in Tavro from the file manager.",
        button: "Make Default",
        disabled: false,
      },
    ],
    [
      "the program is the default",
      async () => status("set", true),
      { hint: "Tavro opens Markdown files.", button: "Default app", disabled: true },
    ],
    [
      "the system's settings choose",
      async () => status("settings", null),
      {
        hint: "Windows lets you choose this in Settings › Default apps.",
        button: "Choose Default App…",
        disabled: false,
      },
    ],
  ])("%s", async (_, loadStatus, shown) => {
    await render(<DefaultAppRow loadStatus={loadStatus} makeDefault={vi.fn()} />);
    await settle();
    expect(row()).toEqual(shown);
    if (shown === null) expect($(".settings-row")).toBeNull();
  });

  test("nothing shows before the first answer", async () => {
    await render(<DefaultAppRow loadStatus={() => new Promise(() => {})} makeDefault={vi.fn()} />);
    expect($(".settings-row")).toBeNull();
  });

  test("a click makes the default and the status is asked again", async () => {
    let isDefault = false;
    const makeDefault = vi.fn(async () => void (isDefault = true));
    await render(
      <DefaultAppRow loadStatus={async () => status("set", isDefault)} makeDefault={makeDefault} />,
    );
    await settle();
    await act(async () => $(".btn")!.click());
    await settle();
    expect(makeDefault).toHaveBeenCalledTimes(1);
    expect(row()).toEqual({
      hint: "Tavro opens Markdown files.",
      button: "Default app",
      disabled: true,
    });
  });

  test("a failing make shows its text until the next click clears it", async () => {
    const makeDefault = vi
      .fn<() => Promise<void>>()
      .mockRejectedValueOnce("No such file or directory (os error 2)")
      .mockImplementationOnce(() => new Promise(() => {}));
    const loadStatus = vi.fn(async () => status("set", false));
    await render(<DefaultAppRow loadStatus={loadStatus} makeDefault={makeDefault} />);
    await settle();
    await act(async () => $(".btn")!.click());
    await settle();
    expect(row()).toEqual({
      hint: "No such file or directory (os error 2)",
      button: "Make Default",
      disabled: false,
    });
    expect(loadStatus).toHaveBeenCalledTimes(1);
    await act(async () => $(".btn")!.click());
    expect(row()?.hint).toBe("Open .md files in Tavro from the file manager.");
  });
});

describe("SettingsDialog", () => {
  const defaultApp = {
    loadStatus: async () => status("set", false),
    makeDefault: async () => undefined,
  };

  async function open(settings: Settings) {
    const onChange = vi.fn();
    const onClose = vi.fn();
    const shown = await render(
      <SettingsDialog
        settings={settings}
        onChange={onChange}
        onClose={onClose}
        defaultApp={defaultApp}
      />,
    );
    await settle();
    return { onChange, onClose, ...shown };
  }

  test("shows the theme, the default-app row and the actions; Done has the focus", async () => {
    await open({ ...defaultSettings, theme: "dark" });
    const box = $(".modal-scrim > .modal.settings[role='dialog']")!;
    expect(box.getAttribute("aria-labelledby")).toBe("settings-title");
    expect($("h2#settings-title.settings-title")?.textContent).toBe("Settings");
    const labels = [...box.querySelectorAll(".settings-row > .settings-label")].map(
      (l) => l.textContent,
    );
    expect(labels).toEqual([
      "AppearanceFollows the system unless you pick one.",
      "Markdown filesOpen .md files in Tavro from the file manager.",
    ]);
    const group = $(".segmented[role='radiogroup']")!;
    expect(group.getAttribute("aria-label")).toBe("Appearance");
    const segments = [...group.querySelectorAll(".segment[role='radio']")].map((s) => [
      s.textContent,
      s.className,
      s.getAttribute("aria-checked"),
    ]);
    expect(segments).toEqual([
      ["System", "segment", "false"],
      ["Light", "segment", "false"],
      ["Dark", "segment on", "true"],
    ]);
    expect($(".pi-status")).toBeNull();
    const pi = $(".modal-actions > .pi-btn")!;
    expect([
      pi.textContent,
      pi.getAttribute("aria-label"),
      pi.getAttribute("aria-pressed"),
    ]).toEqual(["π", "π", "false"]);
    expect($(".modal-actions > .modal-spacer")).not.toBeNull();
    expect(document.activeElement?.textContent).toBe("Done");
    expect(document.activeElement?.className).toBe("btn primary");
  });

  test("developer mode shows its status block and a pressed π", async () => {
    await open({ ...defaultSettings, developerMode: true });
    const status = $(".pi-status[role='status']")!;
    expect(status.textContent).toBe(
      "Gatekeeper backdoor open: developer mode is on. Say hi to the Duvozozazuv." +
        "A Develop menu is now in the menu bar.",
    );
    expect(status.querySelector("br + .settings-hint")).not.toBeNull();
    expect($(".pi-btn")!.className).toBe("pi-btn on");
    expect($(".pi-btn")!.getAttribute("aria-pressed")).toBe("true");
  });

  test("each choice goes to onChange; Done, Escape and the scrim close", async () => {
    const { onChange, onClose } = await open({ ...defaultSettings, developerMode: true });
    await act(async () => $(".segment:nth-child(2)")!.click());
    await act(async () => $(".pi-btn")!.click());
    expect(onChange.mock.calls).toEqual([[{ theme: "light" }], [{ developerMode: false }]]);
    const mouseDown = (el: EventTarget) =>
      act(() => void el.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    mouseDown($(".modal.settings")!);
    expect(onClose).not.toHaveBeenCalled();
    mouseDown($(".modal-scrim")!);
    await act(async () => $(".btn.primary")!.click());
    act(
      () =>
        void document.body.dispatchEvent(
          new KeyboardEvent("keydown", { key: "Escape", bubbles: true }),
        ),
    );
    expect(onClose).toHaveBeenCalledTimes(3);
  });
});
