// The settings of the window: loaded when the page starts, followed when
// another window saves them, and saved when this one changes them.
import { defaultSettings, type Settings } from "../../common/records";
import { feature, type FeatureEnv } from "./feature";

export interface SettingsState {
  settings: Settings;
  settingsOpen: boolean;
}

export const initialSettingsState: SettingsState = {
  settings: defaultSettings,
  settingsOpen: false,
};

/** Follows the theme on the page's root element: absent for "system". */
export function applyThemeAttribute(theme: Settings["theme"]): void {
  const root = document.documentElement;
  if (theme === "system") root.removeAttribute("data-theme");
  else root.setAttribute("data-theme", theme);
}

export function createSettings(env: FeatureEnv) {
  const show = (settings: Settings) => env.update((s) => ({ ...s, settings }));
  return feature({
    /** Changes some settings here and saves the whole record. */
    updateSettings(partial: Partial<Settings>) {
      const next = { ...env.state().settings, ...partial };
      show(next);
      // The native side spreads the saved record to every window; a failed save is not shown.
      env.backend.saveSettings(next).catch(() => undefined);
    },
    subscribe: () => [env.backend.listenSettingsChanged(show)],
    start() {
      let up = true;
      env.backend.loadSettings().then(
        (settings) => up && show(settings),
        () => undefined,
      );
      const stop = env.watch((s) => s.settings.theme, applyThemeAttribute);
      return () => {
        up = false;
        stop();
      };
    },
  });
}
