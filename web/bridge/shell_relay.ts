// The shell's own script: posts each shell call the page's bridge announces ("tessel-shell-call",
// the detail a line of JSON {id, name}, then the JSON text of its arguments and, for a call with a
// payload, a line break and the payload's JSON text) to the message handler "tesselShell" as
// {name, json, payload}, and announces each answer ("tessel-shell-answer", detail {id, json} or
// {id, error}).
import { errorText, isCount, messageHandler, readDetail } from "./relay";
import { bridgeSettings, callTooLong } from "./settings";
import { longerInUtf8 } from "./utf8_length";

const shell = messageHandler("tesselShell");
const { mostCallBytes } = bridgeSettings();

const answer = (id: number, reply: { json: unknown } | { error: string }): void => {
  document.dispatchEvent(new CustomEvent("tessel-shell-answer", { detail: JSON.stringify({ id, ...reply }) }));
};

document.addEventListener("tessel-shell-call", (event) => {
  const read = readDetail((event as CustomEvent<unknown>).detail);
  if (!read || !isCount(read.head.id) || !shell) return;
  const { head, text } = read;
  const id = head.id as number;
  if (longerInUtf8(text, mostCallBytes)) {
    answer(id, { error: callTooLong(mostCallBytes) });
    return;
  }
  const cut = text.indexOf("\n");
  const message: Record<string, string> = { name: String(head.name), json: cut < 0 ? text : text.slice(0, cut) };
  if (cut >= 0) message.payload = text.slice(cut + 1);
  shell.postMessage(message).then(
    (json) => answer(id, { json }),
    (error: unknown) => answer(id, { error: errorText(error) }),
  );
});
