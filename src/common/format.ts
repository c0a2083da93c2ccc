// Formatting for the welcome screen.

const dayMs = 86_400_000;
const months = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

function localMidnight(time: number): number {
  const d = new Date(time);
  d.setHours(0, 0, 0, 0);
  return d.getTime();
}

const twoDigits = (n: number) => String(n).padStart(2, "0");

/** When a recent project was opened, counted in calendar days of local time. */
export function relativeTime(time: number, now: number = Date.now()): string {
  // Rounding absorbs the hour that a change of daylight-saving time adds or takes.
  const days = Math.round((localMidnight(now) - localMidnight(time)) / dayMs);
  const at = new Date(time);
  if (days <= 0) return `Today, ${twoDigits(at.getHours())}:${twoDigits(at.getMinutes())}`;
  if (days === 1) return "Yesterday";
  if (days < 7) return `${days} days ago`;
  return `${at.getDate()} ${months[at.getMonth()]}`;
}
