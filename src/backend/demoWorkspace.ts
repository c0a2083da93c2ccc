// The in-memory workspace a plain browser shows in place of the disk, so the
// page can be tried without its native side.
import type { RecentProject, TreeNode } from "../common/wire";

const journal = "~/Documents/journal";
const september = `${journal}/2026/09 september`;

const monday = `# Monday

*22 September 2026*

Slow start. Coffee on the balcony, then **two hours** of focused work on the
*garden plan*. The watering script finally reads \`schedule.csv\` correctly.

## Done

- Sowed the winter salad
- Answered the letters from the allotment club
- Fixed the gate latch
`;

const tuesday = `# Tuesday

*23 September 2026*

Rain all day, which the beds needed.

## Tasks

- [x] Order seed potatoes
- [ ] Sharpen the shears
- [ ] Write up the compost notes

> The best time to plant a tree was twenty years ago.
> The second best time is now.
`;

const thursday = `# Thursday

*24 September 2026*

Visited the market. Bought **apples**, *quinces* and a jar of honey.

1. Peel and core the quinces
2. Simmer with sugar and a lemon
3. Leave overnight before bottling
`;

const ideas = `# Ideas

A few things worth trying **this autumn**:

- A *reading corner* by the window
- Label the jars with \`YYYY-MM\` dates
- A small weather log, one line a day

> Write things down before they slip away.
`;

const readingList = `# Reading list

## Now

- *The Overstory*
- **A Pattern Language**, a few pages at a time

## Later

1. Something on bees
2. A book of short walks
`;

/** The notes of the demonstration, by path. Saving changes it in place. */
export const demoFiles = new Map<string, string>([
  [`${september}/22 monday.md`, monday],
  [`${september}/23 tuesday.md`, tuesday],
  [`${september}/24 thursday.md`, thursday],
  [`${journal}/ideas.md`, ideas],
  [`${journal}/reading list.md`, readingList],
]);

const file = (path: string): TreeNode => ({
  path,
  name: path.slice(path.lastIndexOf("/") + 1),
  dir: false,
});

/**
 * The demonstration folder as a folder read gives it: sorted, folders first;
 * every file in it is a note of `demoFiles`.
 */
export const demoTree: TreeNode = {
  path: journal,
  name: "journal",
  dir: true,
  children: [
    {
      path: `${journal}/2026`,
      name: "2026",
      dir: true,
      children: [
        {
          path: september,
          name: "09 september",
          dir: true,
          children: [
            file(`${september}/22 monday.md`),
            file(`${september}/23 tuesday.md`),
            file(`${september}/24 thursday.md`),
          ],
        },
      ],
    },
    file(`${journal}/ideas.md`),
    file(`${journal}/reading list.md`),
  ],
};

const dayMs = 86_400_000;

/** Four recent projects, newest first, stamped relative to `now`. */
export function demoRecents(now: number = Date.now()): RecentProject[] {
  return [
    { path: journal, name: "Journal", isFile: false, fileCount: 41, openedAt: now },
    {
      path: "~/Documents/recipes",
      name: "Recipes",
      isFile: false,
      fileCount: 6,
      openedAt: now - dayMs,
    },
    {
      path: "~/Projects/garden plan",
      name: "Garden plan",
      isFile: false,
      fileCount: 3,
      openedAt: now - 14 * dayMs,
    },
    { path: "~/Desktop/ideas.md", name: "ideas.md", isFile: true, openedAt: now - 23 * dayMs },
  ];
}
