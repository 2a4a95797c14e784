import { test } from "node:test";
import assert from "node:assert/strict";
import { parseRoute, routeHash, type Route } from "../src/state/router";

test("routes are read from the address and written back to the same address", () => {
  const cases: [string, Route, string][] = [
    ["", { name: "projects" }, "#/"],
    ["#/", { name: "projects" }, "#/"],
    ["#/settings", { name: "settings", tab: "appearance" }, "#/settings/appearance"],
    ["#/settings/backups", { name: "settings", tab: "backups" }, "#/settings/backups"],
    ["#/project/abc", { name: "project", id: "abc", section: "home" }, "#/project/abc"],
    ["#/project/abc/", { name: "project", id: "abc", section: "home" }, "#/project/abc"],
    ["#/project/abc/tasks", { name: "project", id: "abc", section: "tasks" }, "#/project/abc/tasks"],
    ["#/project/a%2Fb/wiki", { name: "project", id: "a/b", section: "wiki" }, "#/project/a%2Fb/wiki"],
    ["#/settings/nothing", { name: "missing", path: "/settings/nothing" }, "#/settings/nothing"],
    ["#/project/abc/tasks/t1", { name: "project", id: "abc", section: "tasks", item: "t1" }, "#/project/abc/tasks/t1"],
    [
      "#/project/abc/wiki/p%2F1/n1",
      { name: "project", id: "abc", section: "wiki", item: "p/1", anchor: "n1" },
      "#/project/abc/wiki/p%2F1/n1",
    ],
    ["#/project/abc/home/x", { name: "project", id: "abc", section: "home", item: "x" }, "#/project/abc/home/x"],
    [
      "#/project/abc/wiki/p/n/more",
      { name: "missing", path: "/project/abc/wiki/p/n/more" },
      "#/project/abc/wiki/p/n/more",
    ],
    ["#/elsewhere", { name: "missing", path: "/elsewhere" }, "#/elsewhere"],
    ["#/without-project", { name: "withoutProject" }, "#/without-project"],
    ["#/without-project/t%2F1/n1", { name: "withoutProject", item: "t/1", anchor: "n1" }, "#/without-project/t%2F1/n1"],
    [
      "#/without-project/t1/n1/more",
      { name: "missing", path: "/without-project/t1/n1/more" },
      "#/without-project/t1/n1/more",
    ],
    // A task whose project is empty is found where such tasks are.
    ["#/project//tasks/t1", { name: "withoutProject", item: "t1" }, "#/without-project/t1"],
    ["#/project//wiki/p1", { name: "missing", path: "/project//wiki/p1" }, "#/project//wiki/p1"],
    ["#/project/%E0%A4%A", { name: "project", id: "%E0%A4%A", section: "home" }, "#/project/%25E0%25A4%25A"],
  ];
  for (const [hash, route, written] of cases) {
    assert.deepEqual(parseRoute(hash), route, hash);
    assert.equal(routeHash(route), written, hash);
  }
});
