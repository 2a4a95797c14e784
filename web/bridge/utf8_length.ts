// Whether a text is longer in UTF-8, as the backend receives it, than a bound: counted from its
// UTF-16 code units without encoding it, so a text far past a call's bound is refused without a
// copy of it being made.

// Returns whether the UTF-8 of `text` takes more than `most` bytes. A surrogate pair is one
// character of 4 bytes; a lone surrogate travels as U+FFFD, 3 bytes.
export function longerInUtf8(text: string, most: number): boolean {
  const length = text.length;
  // Each code unit takes 1 to 3 bytes: the length alone decides most texts.
  if (length > most) return true;
  if (length * 3 <= most) return false;
  let bytes = 0;
  for (let at = 0; at < length; at++) {
    const unit = text.charCodeAt(at);
    if (unit < 0x80) {
      bytes += 1;
    } else if (unit < 0x800) {
      bytes += 2;
    } else if (unit >= 0xd800 && unit <= 0xdbff && isLowSurrogate(text.charCodeAt(at + 1))) {
      bytes += 4;
      at++;
    } else {
      bytes += 3;
    }
    if (bytes > most) return true;
  }
  return false;
}

function isLowSurrogate(unit: number): boolean {
  return unit >= 0xdc00 && unit <= 0xdfff;
}
