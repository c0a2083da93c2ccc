// Whitespace as the converter's line tests and table cells know it: the
// characters that `\s` and `String.prototype.trim` take, found by plain scans.

/** Whitespace exactly as `\s` and `String.prototype.trim` know it. */
export function isSpace(c: number): boolean {
  return (
    c === 0x20 ||
    (c >= 0x09 && c <= 0x0d) ||
    c === 0xa0 ||
    c === 0x1680 ||
    (c >= 0x2000 && c <= 0x200a) ||
    c === 0x2028 ||
    c === 0x2029 ||
    c === 0x202f ||
    c === 0x205f ||
    c === 0x3000 ||
    c === 0xfeff
  );
}

/** The position of the first non-whitespace character at or after `from`. */
export function skipSpace(text: string, from: number): number {
  let i = from;
  while (i < text.length && isSpace(text.charCodeAt(i))) i++;
  return i;
}

export function isBlank(text: string): boolean {
  return skipSpace(text, 0) === text.length;
}
