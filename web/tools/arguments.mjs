// @ts-check
// Reads "--name value" pairs from a tool's command line; every name asked for must be there.

/**
 * @template {string} Name
 * @param {string[]} words
 * @param {Name[]} names
 * @returns {Record<Name, string>}
 */
export function argumentsOf(words, names) {
  /** @type {Record<string, string>} */
  const found = {};
  for (let index = 0; index < words.length; index += 2) {
    const word = words[index] ?? "";
    const value = words[index + 1];
    if (!word.startsWith("--") || value === undefined) {
      throw new Error(`expected --name value pairs, got ${words.join(" ")}`);
    }
    found[word.slice(2)] = value;
  }
  for (const name of names) {
    if (found[name] === undefined) throw new Error(`missing --${name}`);
  }
  return /** @type {Record<Name, string>} */ (found);
}
