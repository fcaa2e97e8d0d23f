// The program's text as the tools read it: the editor's characters as UTF-8 bytes, and the
// columns the tools count in bytes turned into the editor's positions.
const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8', { fatal: false });

export const bytesOf = (text) => encoder.encode(text);
export const textOf = (bytes) => decoder.decode(bytes);

// The offset in line (a string) of the byte column column (1-based), clamped to the line.
export function offsetOfColumn(line, column) {
  if (column <= 1) return 0;
  if (/^[\x00-\x7f]*$/.test(line)) return Math.min(column - 1, line.length);
  let bytes = 0;
  for (let at = 0; at < line.length; at++) {
    if (bytes >= column - 1) return at;
    const code = line.codePointAt(at);
    bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    if (code >= 0x10000) at++;
  }
  return line.length;
}
