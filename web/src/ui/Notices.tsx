// The notices in the window's corner: the errors still open (each quoting the backend's text after
// what was being done, until closed) and the passing confirmations with their Undo; and the live
// region that reads saves and errors out. The notices take a band of their own along the window's
// foot, which the frame leaves free while they show, so they never lie over a control; a long text
// is cut to a few lines there (the problem list keeps it whole).
import { useEffect, useRef } from "preact/hooks";
import {
  announcement,
  closeError,
  confirmations,
  dismissConfirmation,
  holdConfirmation,
  openErrors,
  releaseConfirmation,
  type Confirmation,
  type ErrorNotice,
} from "../state/notices";

// Holds a confirmation while the pointer rests on it or the focus is in it, so that it does not go
// from under a person reaching for its Undo.
function useHeldWhileUsed(element: { current: HTMLElement | null }, id: number): void {
  useEffect(() => {
    const toast = element.current;
    if (!toast) return;
    let pointed = false;
    let focused = toast.contains(document.activeElement);
    const update = () => {
      if (pointed || focused) holdConfirmation(id);
      else releaseConfirmation(id);
    };
    const listeners: [string, (event: Event) => void][] = [
      [
        "pointerenter",
        () => {
          pointed = true;
          update();
        },
      ],
      [
        "pointerleave",
        () => {
          pointed = false;
          update();
        },
      ],
      [
        "focusin",
        () => {
          focused = true;
          update();
        },
      ],
      [
        "focusout",
        (event) => {
          focused = toast.contains((event as FocusEvent).relatedTarget as Node | null);
          update();
        },
      ],
    ];
    for (const [name, listener] of listeners) toast.addEventListener(name, listener);
    if (toast.matches(":hover") || focused) {
      pointed = toast.matches(":hover");
      update();
    }
    return () => {
      for (const [name, listener] of listeners) toast.removeEventListener(name, listener);
    };
  }, [id]);
}

function ConfirmationToast({ confirmation }: { confirmation: Confirmation }) {
  const toast = useRef<HTMLDivElement>(null);
  useHeldWhileUsed(toast, confirmation.id);
  return (
    <div class="toast toast-confirmation" ref={toast}>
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

// An error's text: what was being done, then the backend's text; or, for a failed file operation,
// what failed and what to do in words, with the system's exact text a click away for a bug report.
function ErrorText({ notice, latest = false }: { notice: ErrorNotice | undefined; latest?: boolean }) {
  const textId = latest ? "error-text" : undefined;
  const action = notice ? `${notice.action}:` : "";
  if (!notice?.explanation) {
    return (
      <p class="toast-text">
        <span class="error-action">{action}</span> <span id={textId}>{notice?.text ?? ""}</span>
      </p>
    );
  }
  return (
    <div class="toast-explained">
      <p class="toast-text">
        <span class="error-action">{action}</span> <span>{notice.explanation}</span>
      </p>
      <details class="error-details">
        <summary>What the system said</summary>
        <code id={textId}>{notice.text}</code>
      </details>
    </div>
  );
}

// Keeps the room the notices take in the custom property --toast-room, which the frame leaves free.
function useRoomKept(element: { current: HTMLElement | null }): void {
  useEffect(() => {
    const band = element.current;
    if (!band) return;
    const root = document.documentElement;
    let room = 0;
    const keep = () => {
      const showing = [...band.children].some((child) => !(child as HTMLElement).hidden);
      const grown = showing ? Math.ceil(band.getBoundingClientRect().height) : 0;
      root.style.setProperty("--toast-room", `${grown}px`);
      // The frame just grew shorter: the control being worked on stays in sight, with the list
      // item it belongs to (a card, a row) whole.
      const focused = document.activeElement;
      if (grown > room && focused instanceof HTMLElement && focused !== document.body && !band.contains(focused)) {
        (focused.closest("li") ?? focused).scrollIntoView({ block: "nearest", inline: "nearest" });
      }
      room = grown;
    };
    const watch = new ResizeObserver(keep);
    watch.observe(band);
    const changes = new MutationObserver(keep);
    changes.observe(band, { childList: true, subtree: true, attributes: true, attributeFilter: ["hidden"] });
    keep();
    return () => {
      watch.disconnect();
      changes.disconnect();
      root.style.removeProperty("--toast-room");
    };
  }, []);
}

export function Notices() {
  const shown = openErrors.value;
  const latest = shown[shown.length - 1];
  const band = useRef<HTMLDivElement>(null);
  useRoomKept(band);
  return (
    <>
      <div class="toasts" aria-label="Notices" role="region" ref={band}>
        {shown.slice(0, -1).map((notice) => (
          <div class="toast toast-error" key={notice.id}>
            <ErrorText notice={notice} />
            <button type="button" class="button-quiet" onClick={() => closeError(notice.id)}>
              Dismiss
            </button>
          </div>
        ))}
        <div id="error" class="toast toast-error" hidden={!latest}>
          <ErrorText notice={latest} latest />
          <button id="error-dismiss" type="button" class="button-quiet" onClick={() => latest && closeError(latest.id)}>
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
