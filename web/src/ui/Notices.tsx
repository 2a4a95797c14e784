// The notices in the window's corner: the errors still open (each quoting the backend's text after
// what was being done, until closed) and the passing confirmations with their Undo; and the live
// region that reads saves and errors out.
import {
  announcement,
  closeError,
  confirmations,
  dismissConfirmation,
  openErrors,
  type Confirmation,
} from "../state/notices";

function ConfirmationToast({ confirmation }: { confirmation: Confirmation }) {
  return (
    <div class="toast toast-confirmation">
      <span class="toast-text">{confirmation.text}</span>
      {confirmation.undo && (
        <button
          type="button"
          class="button-quiet"
          onClick={() => {
            dismissConfirmation(confirmation.id);
            void confirmation.undo?.();
          }}
        >
          Undo
        </button>
      )}
      <button
        type="button"
        class="icon-button"
        aria-label="Dismiss"
        onClick={() => dismissConfirmation(confirmation.id)}
      >
        ×
      </button>
    </div>
  );
}

export function Notices() {
  const shown = openErrors.value;
  const latest = shown[shown.length - 1];
  return (
    <>
      <div class="toasts" aria-label="Notices" role="region">
        {shown.slice(0, -1).map((notice) => (
          <div class="toast toast-error" key={notice.id}>
            <p class="toast-text">
              <span class="error-action">{notice.action}:</span> <span>{notice.text}</span>
            </p>
            <button type="button" class="button-quiet" onClick={() => closeError(notice.id)}>
              Dismiss
            </button>
          </div>
        ))}
        <div id="error" class="toast toast-error" hidden={!latest}>
          <p class="toast-text">
            <span class="error-action">{latest ? `${latest.action}:` : ""}</span>{" "}
            <span id="error-text">{latest?.text ?? ""}</span>
          </p>
          <button
            id="error-dismiss"
            type="button"
            class="button-quiet"
            onClick={() => latest && closeError(latest.id)}
          >
            Dismiss
          </button>
        </div>
        {confirmations.value.map((confirmation) => (
          <ConfirmationToast key={confirmation.id} confirmation={confirmation} />
        ))}
      </div>
      <div class="visually-hidden" role="status" aria-live="polite" aria-atomic="true">
        {announcement.value}
      </div>
    </>
  );
}
