// The question asked before a link of another app's scheme (smb:, ssh:, vnc:, …) leaves Tessel:
// it names the scheme and shows the whole link, and keeps it closed unless the person opens it.
import { answerLinkQuestion, linkQuestion } from "../state/links";
import { Dialog } from "./Dialog";

export function LinkQuestionDialog() {
  const question = linkQuestion.value;
  if (!question) return null;
  const scheme = `${question.scheme}:`;
  return (
    <Dialog
      key={question.id}
      title={`Open this ${scheme} link?`}
      onClose={() => answerLinkQuestion(false)}
      actions={
        <>
          <button type="button" class="button-quiet" onClick={() => answerLinkQuestion(false)}>
            Cancel
          </button>
          <button type="button" class="button" onClick={() => answerLinkQuestion(true)}>
            Open {scheme} link
          </button>
        </>
      }
    >
      <p>
        It is not a web or mail link: your computer opens it with the app it uses for {scheme} links, outside Tessel.
      </p>
      <p class="link-question-address">{question.url}</p>
    </Dialog>
  );
}
