// The question asked when the window is closed while text a person wrote still cannot be saved:
// it names each record and the text that would be lost, and keeps the window open unless the
// person chooses to close without it.
import { answerLeaveQuestion, leaveQuestion } from "../state/leaving";
import { Dialog } from "./Dialog";

export function LeaveQuestionDialog() {
  const question = leaveQuestion.value;
  if (!question) return null;
  return (
    <Dialog
      title="Close without saving?"
      tone="danger"
      onClose={() => answerLeaveQuestion(false)}
      actions={
        <>
          <button type="button" class="button-quiet" onClick={() => answerLeaveQuestion(false)}>
            Keep Tessel open
          </button>
          <button type="button" class="button-danger" onClick={() => answerLeaveQuestion(true)}>
            Close without saving
          </button>
        </>
      }
    >
      <p>What you wrote here could not be saved, and closing now loses it:</p>
      <ul class="count-list">
        {question.lost.map((line, index) => (
          <li key={index}>{line}</li>
        ))}
      </ul>
      <p>Keep Tessel open to try again with Retry once the data folder takes changes.</p>
    </Dialog>
  );
}
