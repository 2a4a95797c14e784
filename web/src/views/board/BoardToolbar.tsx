// The board's toolbar: the filters, rows by group, and the Groups… and Statuses… menus.
import { memo } from "preact/compat";
import { isFiltered, noFilter, priorities, priorityLabels, type BoardFilter } from "../../state/tasks/board";

export type Menu = "groups" | "statuses" | null;

// The toolbar's filters and menus: drawn again only when the filter, the lists it offers or the rows
// setting change, not on every move of a card.
export const BoardToolbar = memo(function BoardToolbar(props: {
  filter: BoardFilter;
  onFilter: (filter: BoardFilter) => void;
  groups: readonly { id: string; name: string }[];
  deadlines: readonly { id: string; name: string }[];
  rowsByGroup: boolean;
  onRowsByGroup: (rowsByGroup: boolean) => void;
  onMenu: (menu: Menu) => void;
}) {
  const { filter } = props;
  return (
    <div class="board-toolbar" role="search" aria-label="Filter the board">
      <input
        class="text-input board-search"
        type="search"
        placeholder="Filter by title"
        aria-label="Filter by title"
        value={filter.text}
        onInput={(event) => props.onFilter({ ...filter, text: event.currentTarget.value })}
      />
      <RecordFilter
        label="Group"
        value={filter.groupId}
        allText="All groups"
        noneText="No group"
        records={props.groups}
        onChange={(groupId) => props.onFilter({ ...filter, groupId })}
      />
      <select
        class="select"
        aria-label="Priority"
        value={filter.priority}
        onChange={(event) => props.onFilter({ ...filter, priority: event.currentTarget.value })}
      >
        <option value="all">All priorities</option>
        {priorities.map((priority) => (
          <option key={priority} value={priority}>
            {priorityLabels[priority]}
          </option>
        ))}
      </select>
      <RecordFilter
        label="Deadline"
        value={filter.deadlineId}
        allText="All deadlines"
        noneText="No deadline"
        records={props.deadlines}
        onChange={(deadlineId) => props.onFilter({ ...filter, deadlineId })}
      />
      {isFiltered(filter) && (
        <button type="button" class="button-quiet" onClick={() => props.onFilter(noFilter)}>
          Clear filters
        </button>
      )}
      <span class="grow" />
      <label class="board-toggle">
        <input
          type="checkbox"
          checked={props.rowsByGroup}
          onChange={(event) => props.onRowsByGroup(event.currentTarget.checked)}
        />
        Rows by group
      </label>
      <button type="button" class="button-quiet" onClick={() => props.onMenu("groups")}>
        Groups…
      </button>
      <button type="button" class="button-quiet" onClick={() => props.onMenu("statuses")}>
        Statuses…
      </button>
    </div>
  );
});

// One of the toolbar's filters over the project's records (groups, deadlines): all, none, or one.
function RecordFilter(props: {
  label: string;
  value: string;
  allText: string;
  noneText: string;
  records: readonly { id: string; name: string }[];
  onChange: (value: string) => void;
}) {
  return (
    <select
      class="select"
      aria-label={props.label}
      value={props.value}
      onChange={(event) => props.onChange(event.currentTarget.value)}
    >
      <option value="all">{props.allText}</option>
      <option value="none">{props.noneText}</option>
      {props.records.map((record) => (
        <option key={record.id} value={record.id}>
          {record.name}
        </option>
      ))}
    </select>
  );
}
