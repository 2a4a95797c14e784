// The case table shared with the backend's tests (libs/service/tests/shared_rules_test.cpp): the
// arithmetic both sides do, with the backend's answers. esbuild bundles the file into each test.
import table from "../../libs/service/tests/data/shared_rules.json";
import type { Positioned } from "../src/state/time_and_order";

export interface MoveCase {
  name: string;
  tasks: string; // a list of moveLists
  move: { id: string; afterId: string; beforeId: string };
  outcome: "moved" | "unchanged" | "missing" | "no-room";
  renumbered?: boolean;
  positions?: Record<string, number>; // every task's position after the move
}

export interface SharedRules {
  instants: { text: string; seconds?: number; nanos?: number; invalid?: boolean }[];
  days: { text: string; day: string | null }[];
  textOrder: string[][];
  trim: { text: string; trimmed: string }[];
  taskOrder: { name: string; tasks: Positioned[]; order: string[] }[];
  momentOrder: { name: string; records: { id: string; at: string }[]; oldestFirst: string[]; newestFirst: string[] }[];
  moveLists: Record<string, Positioned[]>;
  moves: MoveCase[];
  renumber: { positions: number[]; spread: number[] }[];
}

export const rules = table as unknown as SharedRules;

// The row of the table for `tasks` (listed in the backend's order) and the move, or undefined.
export function moveCase(
  tasks: readonly Positioned[],
  move: { id: string; afterId: string; beforeId: string },
): MoveCase | undefined {
  const same = (list: readonly Positioned[]) =>
    list.length === tasks.length &&
    list.every(
      (task, index) =>
        task.id === tasks[index]!.id &&
        Object.is(task.position, tasks[index]!.position) &&
        task.createdAt === tasks[index]!.createdAt,
    );
  return rules.moves.find(
    (row) =>
      row.move.id === move.id &&
      row.move.afterId === move.afterId &&
      row.move.beforeId === move.beforeId &&
      same(rules.moveLists[row.tasks]!),
  );
}
