// A stand-in for the program's bridge in unit tests: each command answers through a handler, and
// every call is recorded with its arguments.
export interface Call {
  name: string;
  args: Record<string, unknown>;
}

export type Handler = (args: Record<string, unknown>, emit: (event: unknown) => void) => unknown;

export class FakeBackend {
  readonly calls: Call[] = [];
  private readonly handlers = new Map<string, Handler>();
  private readonly channels = new Map<string, (payload: unknown) => void>();
  private nextChannel = 1;

  constructor() {
    (globalThis as { window?: unknown }).window = {
      tessel: {
        invoke: (name: string, args: Record<string, unknown> = {}) => this.invoke(name, args),
        channel: (callback: (payload: unknown) => void) => {
          const reference = `__CHANNEL__:${this.nextChannel++}`;
          this.channels.set(reference, callback);
          return reference;
        },
      },
    };
  }

  on(name: string, handler: Handler): this {
    this.handlers.set(name, handler);
    return this;
  }

  names(): string[] {
    return this.calls.map((call) => call.name);
  }

  private async invoke(name: string, args: Record<string, unknown>): Promise<unknown> {
    this.calls.push({ name, args });
    const handler = this.handlers.get(name);
    if (!handler) throw new Error(`Command ${name} not found`);
    const channel = Object.values(args).find(
      (value): value is string => typeof value === "string" && this.channels.has(value),
    );
    const emit = (event: unknown) => this.channels.get(channel ?? "")?.(JSON.parse(JSON.stringify(event)));
    return handler(args, emit);
  }
}

export function rejected(text: string): never {
  throw new Error(text);
}
