// Every error of this session, newest first, each with what was being done and the backend's
// text; reached from the status line. An error that names a record file the backend could not use
// (a damaged or unreadable file stops the lists that include it) shows that file apart, with what
// the person can do about it and a way to its folder.
import { formatInstant } from "../state/formats";
import { clearErrorList, errors } from "../state/notices";
import { showFolder } from "../state/settings";

export interface NamedFile {
  path: string; // the file, as the backend named it
  folder: string; // the folder that holds it
  cause: string; // what went wrong with it
}

// Returns the record file an error text names at its start ("/…/tasks/x.json: cause"), or null.
export function namedFile(text: string): NamedFile | null {
  const found = /^(\/[^\n]*?\.json): (.+)$/s.exec(text);
  if (!found) return null;
  const path = found[1]!;
  return { path, folder: path.slice(0, path.lastIndexOf("/")) || "/", cause: found[2]! };
}

export const damagedFileAdvice =
  "Tessel couldn't use this file. Open it in a text editor and repair it, or move it out of the data folder (keep a copy); until then, what lists it can't be shown or changed. Everything else keeps working.";

function FileProblem({ file }: { file: NamedFile }) {
  return (
    <>
      <span class="problem-text">{file.cause}</span>
      <span class="problem-text">
        File: <code>{file.path}</code>
      </span>
      <span class="problem-text">{damagedFileAdvice}</span>
      <button type="button" class="button-quiet" onClick={() => void showFolder(file.folder)}>
        Show the file's folder
      </button>
    </>
  );
}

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
          {list.map((notice) => {
            const file = namedFile(notice.text);
            return (
              <li key={notice.id} class="problem">
                <span class="problem-time">{formatInstant(notice.at)}</span>
                <span class="problem-action">{notice.action}</span>
                {file ? <FileProblem file={file} /> : <span class="problem-text">{notice.text}</span>}
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
