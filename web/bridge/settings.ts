// What the shell hands each of its scripts when it injects them: the values the backend holds a
// call to, from the backend's own constants, so that no bound is written twice.
export interface BridgeSettings {
  // The most bytes (UTF-8) of one call's text: a command's JSON arguments, or a shell operation's
  // arguments and payload.
  mostCallBytes: number;
}

// The shell wraps each script in a function of this one parameter and calls it with the settings.
declare const shellSettings: BridgeSettings;

export function bridgeSettings(): BridgeSettings {
  return shellSettings;
}

// The text that refuses a call longer than the backend reads, the backend's own.
export function callTooLong(mostCallBytes: number): string {
  return `invalid command arguments: a call's JSON text may hold at most ${mostCallBytes} bytes`;
}
