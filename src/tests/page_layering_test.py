"""The page's layering check, fed small trees that break one rule each and their allowed twins.

TESSEL_PAGE_NODE_MODULES names the page's packages in the build tree (build/dev/web/node_modules),
whose TypeScript compiler reads the imports."""

import os
import tempfile
import textwrap
import unittest
from pathlib import Path

from page_layering import refusals

NODE_MODULES = os.environ.get("TESSEL_PAGE_NODE_MODULES")
if not NODE_MODULES:
    raise SystemExit("set TESSEL_PAGE_NODE_MODULES to the build tree's web/node_modules")


def refused(files: dict[str, str]) -> list[str]:
    with tempfile.TemporaryDirectory() as folder:
        root = Path(folder)
        for name, text in files.items():
            path = root / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(textwrap.dedent(text), encoding="utf-8")
        return refusals(root, Path(NODE_MODULES))


# A tree on every floor, each module importing the floor below it.
CLEAN = {
    "backend/invoke.ts": "export const invoke = 1;\n",
    "state/x.ts": 'import { invoke } from "../backend/invoke";\nexport const x = invoke;\n',
    "ui/Button.tsx": 'import { x } from "../state/x";\nexport const Button = x;\n',
    "editor/Editor.tsx": 'import { Button } from "../ui/Button";\nexport const Editor = Button;\n',
    "views/a/A.tsx": 'import { Editor } from "../../editor/Editor";\nimport "./a.css";\nexport const A = Editor;\n',
    "frame/Frame.tsx": 'import { A } from "../views/a/A";\nexport const Frame = A;\n',
    "view_table.ts": 'import { A } from "./views/a/A";\nexport const table = [A];\n',
    "App.tsx": 'import { Frame } from "./frame/Frame";\nimport { table } from "./view_table";\nexport const App = [Frame, table];\n',
    "main.tsx": 'import { App } from "./App";\nvoid App;\n',
}


class PageLayering(unittest.TestCase):
    def test_a_clean_tree_passes(self):
        self.assertEqual(refused(CLEAN), [])

    def test_a_circle_is_refused_even_through_a_type_import(self):
        tree = {
            **CLEAN,
            "ui/A.tsx": 'import { b } from "./B";\nexport const a = b;\n',
            "ui/B.tsx": 'import type { A } from "./A";\nexport const b = 1;\n',
        }
        self.assertEqual(refused(tree), ["import circle: ui/A.tsx → ui/B.tsx → ui/A.tsx"])

    def test_a_longer_circle_prints_its_shortest_loop(self):
        tree = {
            **CLEAN,
            "state/a.ts": 'import { b } from "./b";\nimport { c } from "./c";\n',
            "state/b.ts": 'import { c } from "./c";\n',
            "state/c.ts": 'export const c = import("./a");\n',
        }
        self.assertEqual(refused(tree), ["import circle: state/a.ts → state/c.ts → state/a.ts"])

    def test_a_self_import_is_a_circle(self):
        tree = {**CLEAN, "state/s.ts": 'export * from "./s";\n'}
        self.assertEqual(refused(tree), ["import circle: state/s.ts → state/s.ts"])

    def test_an_upward_import_is_refused_in_every_form(self):
        forms = {
            "value": 'import { A } from "../views/a/A";\n',
            "type only": 'import type { A } from "../views/a/A";\n',
            "dynamic": 'export const a = () => import("../views/a/A");\n',
            "re-export": 'export { A } from "../views/a/A";\n',
            "over lines": 'import {\n  A,\n  type B,\n} from "../views/a/A";\n',
            "comment in the braces": 'import {\n  A, // the view we need\n} from "../views/a/A";\n',
            "block comment": 'import { /* value */ A } from /* there */ "../views/a/A";\n',
            "type in an import type": 'export type T = import("../views/a/A").A;\n',
        }
        for name, text in forms.items():
            with self.subTest(name):
                self.assertEqual(
                    refused({**CLEAN, "state/y.ts": text}),
                    ["state/y.ts imports views/a/A.tsx, which sits above it"],
                )

    def test_the_floors_run_from_the_backend_to_main(self):
        cases = [
            ("ui/U.tsx", 'import { Editor } from "../editor/Editor";\n', "ui/U.tsx imports editor/Editor.tsx"),
            ("views/a/V.tsx", 'import { Frame } from "../../frame/Frame";\n', "views/a/V.tsx imports frame/Frame.tsx"),
            ("frame/F.tsx", 'import "../main";\n', "frame/F.tsx imports main.tsx"),
            ("backend/b.ts", 'import type { x } from "../state/x";\n', "backend/b.ts imports state/x.ts"),
        ]
        for name, text, start in cases:
            with self.subTest(name):
                self.assertEqual(refused({**CLEAN, name: text}), [f"{start}, which sits above it"])

    def test_a_view_area_imports_no_other_area(self):
        tree = {**CLEAN, "views/b/B.tsx": 'import type { A } from "../a/A";\n'}
        self.assertEqual(refused(tree), ["views/b/B.tsx imports views/a/A.tsx, from another view area"])
        within = {**CLEAN, "views/a/Part.tsx": 'import { A } from "./A";\n'}
        self.assertEqual(refused(within), [])

    def test_the_state_core_reaches_no_kind_folder(self):
        tree = {
            **CLEAN,
            "state/tasks/tasks.ts": 'import { x } from "../x";\nexport const tasks = x;\n',
            "state/core.ts": 'import type { tasks } from "./tasks/tasks";\n',
        }
        self.assertEqual(
            refused(tree),
            ["state/core.ts imports state/tasks/tasks.ts: the state core reaches no kind's folder"],
        )
        allowed = {
            **CLEAN,
            "state/tasks/tasks.ts": 'import { x } from "../x";\nexport const tasks = x;\n',
            "state/tasks/board.ts": 'import { tasks } from "./tasks";\nexport const board = tasks;\n',
            "ui/List.tsx": 'import { board } from "../state/tasks/board";\nexport const List = board;\n',
        }
        self.assertEqual(refused(allowed), [])

    def test_only_state_calls_the_backend(self):
        cases = {
            "ui/Reveal.tsx": 'import { revealFolder } from "../backend/invoke";\n',
            "views/a/Save.tsx": 'import { invoke } from "../../backend/invoke";\nimport { invoke as again } from "../../backend/invoke";\n',
            "editor/Upload.ts": 'export const upload = () => import("../backend/invoke");\n',
            "frame/Frame.tsx": 'import { A } from "../views/a/A";\nimport * as backend from "../backend/invoke";\n',
            "App.tsx": 'import { invoke, type Answer } from "./backend/invoke";\n',
        }
        for name, text in cases.items():
            with self.subTest(name):
                self.assertEqual(
                    refused({**CLEAN, name: text}),
                    [f"{name} calls the backend directly: go through state/"],
                )
        types_only = {
            **CLEAN,
            "ui/Reveal.tsx": 'import type { invoke } from "../backend/invoke";\n',
            "ui/Name.tsx": 'import {\n  type invoke, // named in a type\n} from "../backend/invoke";\n',
            "views/a/Save.tsx": 'import { type invoke } from "../../backend/invoke";\nimport { A } from "./A";\n',
        }
        self.assertEqual(refused(types_only), [])

    def test_the_entry_reaches_no_editor_library(self):
        tree = {
            **CLEAN,
            "editor/kind.ts": 'import { Schema } from "prosemirror-model";\nexport const s = Schema;\n',
            "views/a/A.tsx": 'import { s } from "../../editor/kind";\nexport const A = s;\n',
        }
        self.assertEqual(refused(tree), ["editor/kind.ts pulls prosemirror-model into the entry bundle"])

    def test_an_editor_library_behind_import_or_a_type_is_allowed(self):
        for text in (
            'export const load = () => import("./kind");\n',
            'import type { s } from "./kind";\n',
        ):
            with self.subTest(text):
                tree = {
                    **CLEAN,
                    "editor/kind.ts": 'import MarkdownIt from "markdown-it";\nexport const s = MarkdownIt;\n',
                    "editor/Editor.tsx": text + 'import { Button } from "../ui/Button";\nexport const Editor = Button;\n',
                }
                self.assertEqual(refused(tree), [])

    def test_a_module_outside_the_floors_and_an_import_of_nothing_are_refused(self):
        tree = {**CLEAN, "misc/m.ts": "export {};\n", "state/z.ts": 'import { gone } from "./gone";\n'}
        self.assertEqual(
            refused(tree),
            [
                "state/z.ts imports ./gone, which names no module",
                "misc/m.ts is on no floor: place it under one of backend, state, ui, editor, views, frame/",
            ],
        )

    def test_comments_and_style_sheets_are_no_imports(self):
        tree = {
            **CLEAN,
            "state/c.ts": '// import { A } from "../views/a/A";\n/* import("../views/a/A") is said in text */\n'
            'import "../views/a/a.css";\nexport const c = 1;\n',
        }
        self.assertEqual(refused(tree), [])


if __name__ == "__main__":
    unittest.main()
