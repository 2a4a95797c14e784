// The page's places as hash routes ("#/project/<id>/tasks"), so that back and forward work and a
// reload stays where it was. A project's view may name one of its records and a place in it
// ("#/project/<id>/wiki/<page id>/<node id>"). Tasks that belong to no project the page knows (their
// project was deleted) have a place of their own ("#/without-project/<task id>"), which is also
// where a task's address with an empty project leads. Parsing and writing a route are pure;
// `route` follows the address.
import { signal } from "@preact/signals";

export const settingsTabs = ["appearance", "data", "integrations", "backups", "demo", "erase"] as const;
export type SettingsTab = (typeof settingsTabs)[number];

export type Route =
  | { name: "projects" }
  | { name: "overview" }
  | { name: "settings"; tab: SettingsTab }
  | { name: "project"; id: string; section: string; item?: string; anchor?: string }
  | { name: "withoutProject"; item?: string; anchor?: string }
  | { name: "missing"; path: string };

export function parseRoute(hash: string): Route {
  const path = hash.replace(/^#/, "").replace(/^\/+/, "").replace(/\/+$/, "");
  const parts = path === "" ? [] : path.split("/").map((part) => safeDecode(part));
  const [first, second, third, ...rest] = parts;
  if (first === undefined) return { name: "projects" };
  if (first === "overview" && second === undefined) return { name: "overview" };
  if (first === "settings" && third === undefined) {
    const tab = (second ?? "appearance") as SettingsTab;
    if (settingsTabs.includes(tab)) return { name: "settings", tab };
  }
  if (first === "without-project" && rest.length === 0 && second !== "" && third !== "") {
    return itemRoute({ name: "withoutProject" }, second, third);
  }
  if (
    first === "project" &&
    second === "" &&
    third === "tasks" &&
    rest.length >= 1 &&
    rest.length <= 2 &&
    !rest.includes("")
  ) {
    return itemRoute({ name: "withoutProject" }, rest[0], rest[1]);
  }
  if (first === "project" && second && rest.length <= 2 && !rest.includes("")) {
    const [item, anchor] = rest;
    const found: Route = { name: "project", id: second, section: third ?? "home" };
    if (item !== undefined) found.item = item;
    if (anchor !== undefined) found.anchor = anchor;
    return found;
  }
  return { name: "missing", path: "/" + path };
}

function itemRoute(route: Route & { name: "withoutProject" }, item?: string, anchor?: string): Route {
  if (item !== undefined) route.item = item;
  if (item !== undefined && anchor !== undefined) route.anchor = anchor;
  return route;
}

function safeDecode(part: string): string {
  try {
    return decodeURIComponent(part);
  } catch {
    return part;
  }
}

export function routeHash(route: Route): string {
  switch (route.name) {
    case "projects":
      return "#/";
    case "overview":
      return "#/overview";
    case "settings":
      return `#/settings/${route.tab}`;
    case "project": {
      const parts = [route.id, route.section, route.item, route.item === undefined ? undefined : route.anchor];
      while (parts.length > 1 && parts[parts.length - 1] === undefined) parts.pop();
      if (parts.length === 2 && route.section === "home") parts.pop();
      return `#/project/${parts.map((part) => encodeURIComponent(part ?? "")).join("/")}`;
    }
    case "withoutProject": {
      const parts = route.item === undefined ? [] : [route.item, ...(route.anchor === undefined ? [] : [route.anchor])];
      return ["#/without-project", ...parts.map((part) => encodeURIComponent(part))].join("/");
    }
    case "missing":
      return `#${route.path}`;
  }
}

export const route = signal<Route>({ name: "projects" });

export function startRouting(): void {
  const follow = () => {
    route.value = parseRoute(location.hash);
  };
  window.addEventListener("hashchange", follow);
  follow();
}

export function navigate(to: Route): void {
  const hash = routeHash(to);
  if (location.hash === hash) return;
  location.hash = hash;
}
