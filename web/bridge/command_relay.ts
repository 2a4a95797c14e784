// The command channel's own script: posts each call the page's bridge announces
// ("tessel-command-call", the detail a line of JSON {id, cmd, bytesId, bytesKey, size} then the
// message's text) to the message handler "tessel", and announces its answer
// ("tessel-command-answer", the call's id, a line break, then T and the answer's text, F and where
// it is held to fetch, or E and the rejection's text). A call posted as one text is its name, a line
// break and its JSON text; one with bytes sent ahead is {cmd, json, bytesKey, bytesId}; a piece of
// bytes is {bytesId, piece, size}.
import { errorText, isCount, messageHandler, readDetail } from "./relay";
import { bridgeSettings, callTooLong } from "./settings";
import { longerInUtf8 } from "./utf8_length";

const handler = messageHandler("tessel");
const { mostCallBytes } = bridgeSettings();

const answer = (id: number, text: string): void => {
  document.dispatchEvent(new CustomEvent("tessel-command-answer", { detail: `${id}\n${text}` }));
};

document.addEventListener("tessel-command-call", (event) => {
  const read = readDetail((event as CustomEvent<unknown>).detail);
  if (!read || !isCount(read.head.id) || !handler) return;
  const { head, text } = read;
  const id = head.id as number;
  if (longerInUtf8(text, mostCallBytes)) {
    answer(id, `E${callTooLong(mostCallBytes)}`);
    return;
  }
  let message: unknown = text;
  if (typeof head.cmd === "string") {
    const call: Record<string, unknown> = { cmd: head.cmd };
    if (isCount(head.bytesId)) call.bytesId = head.bytesId;
    if (typeof head.bytesKey === "string") {
      call.bytesKey = head.bytesKey;
      call.json = text;
    }
    message = call;
  } else if (isCount(head.bytesId)) {
    const piece: Record<string, unknown> = { bytesId: head.bytesId, piece: text };
    if (isCount(head.size)) piece.size = head.size;
    message = piece;
  }
  handler.postMessage(message).then(
    (reply) => {
      answer(id, typeof reply === "string" ? `T${reply}` : `F${(reply as { fetch?: unknown } | null)?.fetch}`);
    },
    (error: unknown) => answer(id, `E${errorText(error)}`),
  );
});
