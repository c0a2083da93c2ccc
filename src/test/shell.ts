import { afterEach, beforeEach } from "vitest";
import { FakeShell } from "./fakeShell";

/**
 * For one test file: a fresh stand-in of the shell is the page's shell
 * during each test and is gone after it. Answers a getter of the current one.
 */
export function fakeShellPerTest(): () => FakeShell {
  let shell: FakeShell | null = null;
  beforeEach(() => {
    shell = new FakeShell();
    window.__TAVRO_SHELL__ = shell;
  });
  afterEach(() => {
    delete window.__TAVRO_SHELL__;
    shell = null;
  });
  return () => {
    if (!shell) throw new Error("the stand-in shell exists only during a test");
    return shell;
  };
}
