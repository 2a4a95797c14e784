// What the settings form sends for an Atlassian token. A stored token reaches the page only as a
// placeholder, which is sent back as it came when the person leaves the token alone (the backend
// then keeps the stored one); Remove sends "", Replace the new token.
export type TokenChoice = { kind: "keep" } | { kind: "replace"; value: string } | { kind: "remove" };

export function tokenToSend(fromSettings: string, choice: TokenChoice): string {
  if (choice.kind === "keep") return fromSettings;
  if (choice.kind === "remove") return "";
  return choice.value;
}
