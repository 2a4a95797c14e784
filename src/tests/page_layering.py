#!/usr/bin/env python3
"""The page's layers: which modules of web/src may import which.

The page is built in floors, each importing only from its own floor or below:
backend/ (0), state/ (1), ui/ (2), editor/ (3), views/ (4), then the frame with App.tsx and
view_table.ts (5) and main.tsx (6). A view area imports no other view area, no two modules import
each other through any path, and what the first script reaches holds no editor library (the editor
loads as chunks of its own). Every edge counts for floors and circles: type-only imports and
import() too, since either ties the two modules together for whoever reads or moves them.

Within state/, the modules directly in it are the core every record kind builds on; a kind that
has a folder of its own (state/tasks/) is reached from outside state/, never from the core. Above
state/, nothing calls the backend: a value imported from backend/ (a command, the bridge) is
refused there, while its types may be named anywhere.

The imports are read by the TypeScript compiler's parser (web/tools/page_imports.mjs, run with
node; TESSEL_NODE names it when it is not on the PATH), from the page's packages in the build tree:
it reads every import form the bundler does, and keeps the type-only ones, which esbuild drops
before its metafile lists what a module imports.

Usage: page_layering.py WEB_SRC --node-modules DIR prints one line per refusal and exits 1 when
there is any.
"""

from __future__ import annotations

import atexit
import json
import os
import re
import shutil
import subprocess
import sys
from dataclasses import dataclass
from pathlib import Path

FLOORS = {"backend": 0, "state": 1, "ui": 2, "editor": 3, "views": 4, "frame": 5}
TOP_FILES = {"App.tsx": 5, "view_table.ts": 5, "main.tsx": 6}
ENTRY = "main.tsx"
# Libraries that belong to the editor's chunks and must not be reached from the entry.
CHUNK_PACKAGES = re.compile(r"^(prosemirror-[\w-]+|markdown-it)(/|$)")

@dataclass(frozen=True)
class Edge:
    source: str  # a path relative to web/src, with "/" separators
    target: str  # a module path relative to web/src, or a package name
    package: bool
    type_only: bool
    dynamic: bool


def _resolve(root: Path, source: Path, target: str) -> str | None:
    base = (source.parent / target).resolve()
    for candidate in (
        base.with_name(base.name + ".ts"),
        base.with_name(base.name + ".tsx"),
        base / "index.ts",
        base / "index.tsx",
        base,
    ):
        if candidate.is_file():
            return candidate.relative_to(root.resolve()).as_posix()
    return None


class _ImportReader:
    """web/tools/page_imports.mjs, started once and asked for one folder after another."""

    def __init__(self, node_modules: Path):
        tool = Path(__file__).resolve().parents[2] / "web" / "tools" / "page_imports.mjs"
        node = os.environ.get("TESSEL_NODE") or shutil.which("node") or "node"
        self.process = subprocess.Popen(
            [node, str(tool), "--node-modules", str(node_modules)],
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            text=True,
        )
        atexit.register(self.close)

    def read(self, root: Path) -> dict[str, list[dict]]:
        assert self.process.stdin is not None and self.process.stdout is not None
        self.process.stdin.write(f"{root.resolve()}\n")
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            raise RuntimeError(f"page_imports.mjs ended ({self.process.wait()}) without reading {root}")
        return json.loads(line)

    def close(self) -> None:
        if self.process.stdin:
            self.process.stdin.close()
        self.process.wait()


_readers: dict[Path, _ImportReader] = {}


def read_imports(root: Path, node_modules: Path) -> dict[str, list[dict]]:
    """Every module's imports under root as the TypeScript compiler parses them: a regular
    expression would miss an import with a comment or a string in its braces."""
    reader = _readers.get(node_modules)
    if reader is None:
        reader = _readers[node_modules] = _ImportReader(node_modules)
    return reader.read(root)


def read_edges(root: Path, node_modules: Path) -> tuple[list[str], list[Edge], list[str]]:
    """Every module under root, every import between them or of a package, and the imports that
    name no file (a refusal each: the check must see what it checks)."""
    modules = sorted(
        path.relative_to(root).as_posix() for path in root.rglob("*") if path.suffix in (".ts", ".tsx")
    )
    imports = read_imports(root, node_modules)
    edges: list[Edge] = []
    unresolved: list[str] = []
    for module in modules:
        path = root / module
        for found in imports.get(module, []):
            target, type_only, dynamic = found["target"], found["typeOnly"], found["dynamic"]
            if target.endswith(".css"):
                continue
            if not target.startswith("."):
                edges.append(Edge(module, target, True, type_only, dynamic))
                continue
            resolved = _resolve(root, path, target)
            if resolved is None:
                unresolved.append(f"{module} imports {target}, which names no module")
                continue
            edges.append(Edge(module, resolved, False, type_only, dynamic))
    return modules, edges, unresolved


def floor_of(module: str) -> int | None:
    if module in TOP_FILES:
        return TOP_FILES[module]
    first, _, rest = module.partition("/")
    return FLOORS.get(first) if rest else None


def _view_area(module: str) -> str | None:
    parts = module.split("/")
    if parts[0] != "views" or len(parts) < 2:
        return None
    return parts[1] if len(parts) > 2 else parts[1].rsplit(".", 1)[0]


def _components(nodes: list[str], graph: dict[str, list[str]]) -> list[list[str]]:
    """Tarjan's strongly connected components, iteratively."""
    index: dict[str, int] = {}
    low: dict[str, int] = {}
    on_stack: set[str] = set()
    stack: list[str] = []
    found: list[list[str]] = []
    counter = 0
    for start in nodes:
        if start in index:
            continue
        work = [(start, 0)]
        while work:
            node, child = work.pop()
            if child == 0:
                index[node] = low[node] = counter
                counter += 1
                stack.append(node)
                on_stack.add(node)
            followers = graph.get(node, [])
            if child < len(followers):
                work.append((node, child + 1))
                follower = followers[child]
                if follower not in index:
                    work.append((follower, 0))
                elif follower in on_stack:
                    low[node] = min(low[node], index[follower])
                continue
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                found.append(sorted(component))
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
    return found


def _shortest_cycle(start: str, members: set[str], graph: dict[str, list[str]]) -> list[str]:
    previous: dict[str, str] = {}
    frontier = [start]
    seen = {start}
    while frontier:
        following = []
        for node in frontier:
            for follower in graph.get(node, []):
                if follower == start:
                    path = [node]
                    while path[-1] != start:
                        path.append(previous[path[-1]])
                    return [*reversed(path), start]
                if follower in members and follower not in seen:
                    seen.add(follower)
                    previous[follower] = node
                    following.append(follower)
        frontier = following
    return [start, start]


def _state_kind_folder(module: str) -> str | None:
    parts = module.split("/")
    return parts[1] if parts[0] == "state" and len(parts) > 2 else None


def refusals(root: Path, node_modules: Path) -> list[str]:
    modules, edges, found = read_edges(root, node_modules)
    refused = list(found)
    calling_backend: list[str] = []
    for module in modules:
        if floor_of(module) is None:
            refused.append(f"{module} is on no floor: place it under one of {', '.join(FLOORS)}/")

    local = [edge for edge in edges if not edge.package]
    for edge in local:
        source_floor, target_floor = floor_of(edge.source), floor_of(edge.target)
        if source_floor is not None and target_floor is not None and target_floor > source_floor:
            refused.append(f"{edge.source} imports {edge.target}, which sits above it")
        source_area, target_area = _view_area(edge.source), _view_area(edge.target)
        if source_area and target_area and source_area != target_area:
            refused.append(f"{edge.source} imports {edge.target}, from another view area")
        if (
            edge.source.startswith("state/")
            and _state_kind_folder(edge.source) is None
            and _state_kind_folder(edge.target) is not None
        ):
            refused.append(f"{edge.source} imports {edge.target}: the state core reaches no kind's folder")
        if source_floor is not None and source_floor >= 2 and target_floor == 0 and not edge.type_only:
            if edge.source not in calling_backend:
                calling_backend.append(edge.source)
    refused += [f"{module} calls the backend directly: go through state/" for module in calling_backend]

    graph: dict[str, list[str]] = {}
    for edge in local:
        followers = graph.setdefault(edge.source, [])
        if edge.target not in followers:
            followers.append(edge.target)
    for component in _components(modules, graph):
        if len(component) == 1 and component[0] not in graph.get(component[0], []):
            continue
        cycle = _shortest_cycle(component[0], set(component), graph)
        refused.append("import circle: " + " → ".join(cycle))

    if ENTRY in modules:
        reached = {ENTRY}
        frontier = [ENTRY]
        while frontier:
            module = frontier.pop()
            for edge in edges:
                if edge.source != module or edge.type_only or edge.dynamic:
                    continue
                if edge.package:
                    if CHUNK_PACKAGES.match(edge.target):
                        package = edge.target.split("/")[0]
                        refused.append(f"{module} pulls {package} into the entry bundle")
                elif edge.target not in reached:
                    reached.add(edge.target)
                    frontier.append(edge.target)
    return refused


def main(argv: list[str]) -> int:
    if len(argv) != 4 or argv[2] != "--node-modules":
        print("usage: page_layering.py WEB_SRC --node-modules DIR", file=sys.stderr)
        return 2
    root, node_modules = Path(argv[1]), Path(argv[3])
    if not root.is_dir():
        print(f"{root} is not a folder", file=sys.stderr)
        return 2
    found = refusals(root, node_modules)
    for line in found:
        print(line)
    if found:
        return 1
    print(f"web/src layering holds ({sum(1 for _ in root.rglob('*.ts*'))} modules)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
