// The characters that give JSON text its structure, as UTF-16 code units, for the readers that
// scan an answer's text without parsing it (array_cutter.ts, left_out.ts).
export const quote = 0x22;
export const backslash = 0x5c;
export const comma = 0x2c;
export const colon = 0x3a;
export const openArray = 0x5b;
export const closeArray = 0x5d;
export const openObject = 0x7b;
export const closeObject = 0x7d;
