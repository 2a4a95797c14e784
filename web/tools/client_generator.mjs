// @ts-check
// Turns the backend's command descriptions (the JSON that the describe_commands tool prints) into
// the page's client: one TypeScript module with an interface or union per transfer record and one
// typed function per command over window.tessel.invoke. Arguments go under the camel-case form of
// each parameter name, exactly as the backend reads them.
//
// The command line is generate_client.mjs.

/**
 * @typedef {{ kind: string, name?: string, elements?: DescribedType[] }} DescribedType
 * @typedef {{ name: string, wire: string, type: DescribedType, skip: string }} Field
 * @typedef {{ name: string, wire?: string, namedFields: boolean, fields: Field[], doc?: string }} Variant
 * @typedef {{ name: string, module: string, doc?: string, shape: string, fields?: Field[],
 *   transparent?: boolean, tag?: string, content?: string, variantRename?: string,
 *   fieldRename?: string, variants?: Variant[] }} TypeDescription
 * @typedef {{ name: string, documentation?: string, arguments: { name: string, type: DescribedType }[],
 *   result?: DescribedType }} Command
 * @typedef {{ commands: Command[], types: Record<string, TypeDescription> }} Descriptions
 */

/** @param {string} snake */
export function camelCase(snake) {
  return snake.replace(/_([a-z0-9])/g, (_, letter) => letter.toUpperCase());
}

/** @param {string} text */
function comment(text, indent = "") {
  const lines = text
    .split("\n")
    .map((line) => line.trim())
    .filter((line) => line !== "");
  if (lines.length === 0) return "";
  if (lines.length === 1) return `${indent}/** ${lines[0]} */\n`;
  return `${indent}/**\n${lines.map((line) => `${indent} * ${line}`).join("\n")}\n${indent} */\n`;
}

/** @param {string} key */
function propertyName(key) {
  return /^[A-Za-z_$][A-Za-z0-9_$]*$/.test(key) ? key : JSON.stringify(key);
}

/**
 * @param {Descriptions} descriptions
 * @returns {string} the module's text
 */
export function generateClient(descriptions) {
  const types = descriptions.types;

  /** @param {string} identity */
  function typeName(identity) {
    const description = types[identity];
    if (!description) throw new Error(`no description of ${identity}`);
    return description.name;
  }

  /** @param {DescribedType} type @returns {string} */
  function typeText(type) {
    const element = (index = 0) => {
      const inner = type.elements?.[index];
      if (!inner) throw new Error(`${type.kind} without its element type`);
      return inner;
    };
    switch (type.kind) {
      case "text":
        return "string";
      case "boolean":
        return "boolean";
      case "i32":
      case "u8":
      case "number":
        return "number";
      case "any":
        return "unknown";
      case "map":
        return "{ [key: string]: unknown }";
      case "list": {
        // Bytes travel beside the JSON arguments as they are (the bridge sends a Uint8Array so).
        if (element().kind === "u8") return "Uint8Array";
        const inner = typeText(element());
        return /^[\w.]+$/.test(inner) ? `${inner}[]` : `Array<${inner}>`;
      }
      case "optional":
        return `${typeText(element())} | null`;
      case "result":
        return typeText(element(0));
      case "channel":
        return `(event: ${typeText(element())}) => void`;
      case "nothing":
        return "null";
      case "reference":
        return typeName(type.name ?? "");
      default:
        throw new Error(`unknown described type ${type.kind}`);
    }
  }

  /** @param {Field[]} fields @param {(field: Field) => string} keyOf */
  function members(fields, keyOf) {
    return fields.map((field) => {
      const optional = field.skip !== "never" ? "?" : "";
      return `${propertyName(keyOf(field))}${optional}: ${typeText(field.type)}`;
    });
  }

  /** @param {TypeDescription} description */
  function declaration(description) {
    const doc = comment(description.doc ?? "");
    if (description.shape === "record") {
      const lines = members(description.fields ?? [], (field) => field.wire);
      return `${doc}export interface ${description.name} {\n${lines.map((line) => `  ${line};\n`).join("")}}\n`;
    }
    if (description.shape === "newtype") {
      const field = description.fields?.[0];
      if (!field) throw new Error(`${description.name} has no field`);
      return `${doc}export type ${description.name} = ${typeText(field.type)};\n`;
    }
    if (description.shape === "union") {
      const tag = description.tag ?? "";
      const alternatives = (description.variants ?? []).map((variant) => {
        const wire =
          variant.wire ?? (description.variantRename === "lowercase" ? variant.name.toLowerCase() : variant.name);
        const parts = [`${propertyName(tag)}: ${JSON.stringify(wire)}`];
        if (description.content) {
          const payload = variant.fields[0];
          if (payload) parts.push(`${propertyName(description.content)}: ${typeText(payload.type)}`);
        } else {
          const keyOf = (/** @type {Field} */ field) =>
            description.fieldRename === "camelCase" ? camelCase(field.name) : field.name;
          parts.push(...members(variant.fields, keyOf));
        }
        return `${comment(variant.doc ?? "", "  ")}  | { ${parts.join("; ")} }`;
      });
      return `${doc}export type ${description.name} =\n${alternatives.join("\n")};\n`;
    }
    throw new Error(`unknown shape ${description.shape} of ${description.name}`);
  }

  /** @param {Command} command */
  function commandFunction(command) {
    const name = camelCase(command.name);
    const result = command.result ? typeText(command.result) : "null";
    const doc = comment(command.documentation ?? "");
    if (command.arguments.length === 0) {
      return `${doc}export function ${name}(): Promise<${result}> {\n  return call(${JSON.stringify(command.name)}, {});\n}\n`;
    }
    const parameters = command.arguments.map((argument) => {
      let type = typeText(argument.type);
      // A content map may be left out: the backend reads null as no content, distinct from {}.
      if (argument.type.kind === "reference" && types[argument.type.name ?? ""]?.transparent) {
        type = `${type} | null`;
      }
      return `${propertyName(camelCase(argument.name))}: ${type}`;
    });
    const channels = command.arguments.filter((argument) => argument.type.kind === "channel");
    const sent =
      channels.length === 0
        ? "args"
        : `{ ...args, ${channels
            .map((argument) => {
              const key = camelCase(argument.name);
              return `${propertyName(key)}: openChannel(args.${key})`;
            })
            .join(", ")} }`;
    return (
      `${doc}export function ${name}(args: { ${parameters.join("; ")} }): Promise<${result}> {\n` +
      `  return call(${JSON.stringify(command.name)}, ${sent});\n}\n`
    );
  }

  const identities = Object.keys(types).sort((a, b) => typeName(a).localeCompare(typeName(b)));
  const seen = new Set();
  for (const identity of identities) {
    const name = typeName(identity);
    if (seen.has(name)) throw new Error(`two transfer records are named ${name}`);
    seen.add(name);
  }
  const usesChannel = descriptions.commands.some((command) =>
    command.arguments.some((argument) => argument.type.kind === "channel"),
  );
  const imports = usesChannel ? "call, openChannel" : "call";
  return [
    "// Generated by web/tools/generate_client.mjs from the backend's command descriptions; do not",
    "// edit. Rebuild the target page_client to write it anew after a command or record changes.",
    `import { ${imports} } from "./invoke";`,
    "",
    "// ---- Transfer records ----",
    "",
    identities.map((identity) => declaration(/** @type {TypeDescription} */ (types[identity]))).join("\n"),
    `// ---- Commands (${descriptions.commands.length}) ----`,
    "",
    descriptions.commands.map(commandFunction).join("\n"),
  ].join("\n");
}
