// The Atlassian credentials for link previews. A stored token never reaches the page: get_info
// sends a placeholder for it, which stays in memory here (never in the document) and is sent back
// untouched, so the backend keeps the token; Remove sends "".
import { useSignal } from "@preact/signals";
import { useEffect } from "preact/hooks";
import type { LinkPreviewDto } from "../../backend/commands";
import { confirm } from "../../state/notices";
import { loadSettings, openInBrowser, saveAtlassian, settingsInfo, tryLink } from "../../state/settings";
import { tokenToSend, type TokenChoice } from "../../state/tokens";
import { useSubmission } from "../../ui/submission";
import { SubmitButton } from "../../ui/SubmitButton";

function TokenField(props: {
  id: string;
  label: string;
  stored: string;
  choice: TokenChoice;
  onChoose: (choice: TokenChoice) => void;
}) {
  const { stored, choice } = props;
  if (stored !== "" && choice.kind === "keep") {
    return (
      <div class="field">
        <span class="field-label" id={`${props.id}-label`}>
          {props.label}
        </span>
        <div class="token-row" aria-labelledby={`${props.id}-label`} role="group">
          <span class="badge badge-set">set</span>
          <button type="button" class="button-quiet" onClick={() => props.onChoose({ kind: "replace", value: "" })}>
            Replace
          </button>
          <button type="button" class="button-quiet" onClick={() => props.onChoose({ kind: "remove" })}>
            Remove
          </button>
        </div>
      </div>
    );
  }
  if (choice.kind === "remove") {
    return (
      <div class="field">
        <span class="field-label" id={`${props.id}-label`}>
          {props.label}
        </span>
        <div class="token-row" aria-labelledby={`${props.id}-label`} role="group">
          <span class="badge badge-removed">removed when you save</span>
          <button type="button" class="button-quiet" onClick={() => props.onChoose({ kind: "keep" })}>
            Keep it
          </button>
        </div>
      </div>
    );
  }
  return (
    <label class="field">
      <span class="field-label">{props.label}</span>
      <span class="token-row">
        <input
          id={props.id}
          class="text-input"
          type="password"
          autocomplete="off"
          value={choice.kind === "replace" ? choice.value : ""}
          onInput={(event) => props.onChoose({ kind: "replace", value: event.currentTarget.value })}
        />
        {stored !== "" && (
          <button type="button" class="button-quiet" onClick={() => props.onChoose({ kind: "keep" })}>
            Keep the stored token
          </button>
        )}
      </span>
    </label>
  );
}

// Where Atlassian's own page makes API tokens; opened in the person's browser, never in the app.
export const apiTokenPage = "https://id.atlassian.com/manage-profile/security/api-tokens";

function LinkTest() {
  const url = useSignal("");
  const busy = useSignal(false);
  const result = useSignal<{ preview: LinkPreviewDto } | { error: string } | null>(null);
  const run = async (event: Event) => {
    event.preventDefault();
    busy.value = true;
    result.value = null;
    result.value = await tryLink(url.value);
    busy.value = false;
  };
  const shown = result.value;
  return (
    <section class="panel" aria-labelledby="link-test-heading">
      <h2 id="link-test-heading" class="panel-title">
        Test a link
      </h2>
      <form class="inline-form" onSubmit={run}>
        <input
          class="text-input grow"
          type="url"
          aria-label="Jira or Confluence link"
          placeholder="https://your-site.atlassian.net/browse/KEY-1"
          value={url.value}
          onInput={(event) => (url.value = event.currentTarget.value)}
        />
        <SubmitButton class="button" disabled={busy.value || url.value.trim() === ""}>
          {busy.value ? "Fetching…" : "Preview"}
        </SubmitButton>
      </form>
      <div aria-live="polite">
        {shown && "preview" in shown && (
          <div class="preview-card">
            <span class="badge">{shown.preview.type === "jira" ? "Jira" : "Confluence"}</span>
            <strong class="preview-title">{shown.preview.title}</strong>
            <span class="preview-subtitle">
              {[shown.preview.subtitle, shown.preview.issueType, shown.preview.status].filter(Boolean).join(" · ")}
            </span>
          </div>
        )}
        {shown && "error" in shown && (
          <p class="inline-error" role="alert">
            <span class="error-action">Couldn't preview the link:</span> {shown.error}
          </p>
        )}
      </div>
    </section>
  );
}

export function Integrations() {
  const info = settingsInfo.value;
  const email = useSignal("");
  const jira = useSignal<TokenChoice>({ kind: "keep" });
  const confluence = useSignal<TokenChoice>({ kind: "keep" });
  const loadedFrom = useSignal<object | null>(null);
  useEffect(() => {
    if (info && loadedFrom.value !== info) {
      loadedFrom.value = info;
      email.value = info.config.atlassianEmail;
      jira.value = { kind: "keep" };
      confluence.value = { kind: "keep" };
    }
  }, [info]);
  const { busy, submit: save } = useSubmission(async () => {
    if (!info) return false;
    const saved = await saveAtlassian({
      email: email.value,
      jiraToken: tokenToSend(info.config.atlassianJiraToken, jira.value),
      confluenceToken: tokenToSend(info.config.atlassianConfluenceToken, confluence.value),
    });
    if (!saved) return false;
    await loadSettings();
    confirm("Atlassian settings saved");
    return true;
  });
  if (!info) return <p class="empty-note">Loading…</p>;
  return (
    <>
      <form class="panel" aria-labelledby="atlassian-heading" onSubmit={save}>
        <h2 id="atlassian-heading" class="panel-title">
          Atlassian
        </h2>
        <p class="panel-note">
          Jira issue and Confluence page links show a preview card when Tessel can read them with your e-mail address
          and API tokens.
        </p>
        <label class="field">
          <span class="field-label">E-mail address</span>
          <input
            class="text-input"
            type="email"
            autocomplete="off"
            value={email.value}
            onInput={(event) => (email.value = event.currentTarget.value)}
          />
        </label>
        <TokenField
          id="jira-token"
          label="Jira API token"
          stored={info.config.atlassianJiraToken}
          choice={jira.value}
          onChoose={(choice) => (jira.value = choice)}
        />
        <TokenField
          id="confluence-token"
          label="Confluence API token"
          stored={info.config.atlassianConfluenceToken}
          choice={confluence.value}
          onChoose={(choice) => (confluence.value = choice)}
        />
        <div class="button-row">
          <SubmitButton class="button-primary" disabled={busy.value}>
            Save
          </SubmitButton>
          <button type="button" class="button-quiet" onClick={() => void openInBrowser(apiTokenPage)}>
            Make an API token in the browser
          </button>
        </div>
      </form>
      <LinkTest />
    </>
  );
}
