// The settings of the window: loaded when the page starts, followed when
// another window saves them, and saved when this one changes them (the
// dialog, the status bar's text width, the zoom steps).
import { defaultSettings, type Settings } from "../../common/wire";
import { showTheme } from "../theme";
import { stepZoom, zoomText, zoomToastMs } from "../zoom";
import { feature, type FeatureEnv } from "./feature";

/** The settings feature's slice of the window's state. */
export interface SettingsState {
  settings: Settings;
  /** The settings dialog is shown. */
  settingsOpen: boolean;
}

/** The default settings with the dialog closed, until the saved record is loaded. */
export const initialSettingsState: SettingsState = {
  settings: defaultSettings,
  settingsOpen: false,
};

/** What the settings take from the window's other features. */
export interface SettingsDeps {
  showToast(text: string, ms?: number): void;
}

/**
 * The settings feature: loads the saved record at start, follows other windows' saves, applies the
 * theme, and saves every change here; a failed load or save is not shown.
 */
export function createSettings(env: FeatureEnv, deps: SettingsDeps) {
  const show = (settings: Settings) => env.update((s) => ({ ...s, settings }));
  const setOpen = (settingsOpen: boolean) =>
    env.update((s) => (s.settingsOpen === settingsOpen ? s : { ...s, settingsOpen }));
  // The factor the next zoom step starts from: the shown record's, or the
  // last step's when that step has not reached the record yet.
  let zoomRef = env.state().settings.zoom;

  /** Changes some settings here and saves the whole record. */
  const updateSettings = (partial: Partial<Settings>) => {
    const next = { ...env.state().settings, ...partial };
    show(next);
    // The native side spreads the saved record to every window; a failed save is not shown.
    env.backend.saveSettings(next).catch(() => undefined);
  };

  const setZoom = (factor: number) => {
    zoomRef = factor;
    updateSettings({ zoom: factor });
    deps.showToast(zoomText(factor), zoomToastMs);
  };

  return feature({
    updateSettings,
    setZoom,
    /** Shows the settings dialog (the action "settings", the start-up query "settings=1"). */
    showDialog: () => setOpen(true),
    closeDialog: () => setOpen(false),
    actions: {
      settings: () => setOpen(true),
      zoom_in: () => setZoom(stepZoom(zoomRef, 1)),
      zoom_out: () => setZoom(stepZoom(zoomRef, -1)),
      zoom_reset: () => setZoom(1),
    },
    // Every window, this one too, takes the saved record laid over the defaults.
    subscribe: () => [env.backend.listenSettingsChanged(show)],
    start() {
      let up = true;
      env.backend.loadSettings().then(
        (settings) => up && show(settings),
        () => undefined,
      );
      let stopFollowing = () => {};
      const stopTheme = env.watch(
        (s) => s.settings.theme,
        (theme) => {
          stopFollowing();
          stopFollowing = showTheme(theme);
        },
      );
      const stopZoom = env.watch(
        (s) => s.settings.zoom,
        (zoom) => (zoomRef = zoom),
      );
      return () => {
        up = false;
        stopTheme();
        stopFollowing();
        stopZoom();
      };
    },
  });
}
