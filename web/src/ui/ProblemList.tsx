// Every error of this session, newest first, each with what was being done and the backend's
// text; reached from the status line.
import { clearErrorList, errors } from "../state/notices";

const timeFormat = new Intl.DateTimeFormat(undefined, { hour: "2-digit", minute: "2-digit", second: "2-digit" });

export function ProblemList({ onClose }: { onClose: () => void }) {
  const list = [...errors.value].reverse();
  return (
    <div class="pane">
      <div class="pane-head">
        <h2 class="pane-title">Problems</h2>
        <button type="button" class="button-quiet" onClick={clearErrorList} disabled={list.length === 0}>
          Clear
        </button>
        <button type="button" class="icon-button" aria-label="Close problems" onClick={onClose}>
          ×
        </button>
      </div>
      {list.length === 0 ? (
        <p class="empty-note">No problems so far.</p>
      ) : (
        <ul class="problem-list" aria-label="Problems of this session">
          {list.map((notice) => (
            <li key={notice.id} class="problem">
              <span class="problem-time">{timeFormat.format(notice.at)}</span>
              <span class="problem-action">{notice.action}</span>
              <span class="problem-text">{notice.text}</span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
