// A task's attribute map as rows of a key and a value the person edits as text, and back. A value
// that came as text stays text; any other value is shown as JSON and read back as JSON when it
// still is, else kept as text.
export interface AttributeRow {
  key: string;
  value: string;
  text: boolean; // the value is text (not JSON)
}

export function attributeRows(attributes: Record<string, unknown>): AttributeRow[] {
  return Object.entries(attributes).map(([key, value]) =>
    typeof value === "string" ? { key, value, text: true } : { key, value: JSON.stringify(value), text: false },
  );
}

// The map the rows give, or the text of what stops it: a repeated name. Rows without a name and
// a value are left out.
export function attributesOf(rows: readonly AttributeRow[]): Record<string, unknown> | string {
  const map: Record<string, unknown> = {};
  for (const row of rows) {
    if (row.key === "" && row.value === "") continue;
    if (Object.hasOwn(map, row.key)) return `Two attributes are named “${row.key}”: give each its own name.`;
    let value: unknown = row.value;
    if (!row.text) {
      try {
        value = JSON.parse(row.value);
      } catch {
        value = row.value;
      }
    }
    map[row.key] = value;
  }
  return map;
}
