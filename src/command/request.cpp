/*
 * Answers a call by giving up its responder. Each answering method moves the responder into a
 * local before using it, so a later answer finds null and returns, and the responder is destroyed
 * when the method ends. Long answers arrive as runs, which the default responder joins into one
 * text; a run that fails turns the whole answer into a rejection.
 */
#include "command/request.hpp"

namespace tessel {

std::expected<std::string, std::string> AnswerRuns::joined() const {
  std::string text;
  text.reserve(size());
  for (std::size_t run = 0; run < count(); ++run) {
    auto appended = append(run, text);
    // The partly built text is dropped here, so a caller gets either the whole answer or an error.
    if (!appended) return std::unexpected(std::move(appended).error());
  }
  return text;
}

void Responder::resolve_runs(const AnswerRuns& runs) {
  auto text = runs.joined();
  if (!text) return reject(std::move(text).error());
  resolve(std::move(*text));
}

std::expected<Channel, std::string> CommandRequest::channel(std::string_view key) const {
  auto reference = get<std::string>(key);
  if (!reference) return std::unexpected(std::move(reference).error());
  auto id = parse_channel_reference(*reference);
  if (!id) return std::unexpected(std::move(id).error());
  return Channel(context_.page, *id);
}

std::optional<std::vector<std::uint8_t>> CommandRequest::take_attached_bytes(std::string_view key) {
  auto* with_bytes = std::get_if<ArgumentsWithBytes>(&arguments_);
  if (with_bytes == nullptr || with_bytes->bytes_key != key) return std::nullopt;
  // The cleared key marks the member as taken. Without it a second take would return the emptied
  // vector, which looks like an attachment of zero bytes.
  with_bytes->bytes_key.clear();
  return std::move(with_bytes->bytes);
}

void CommandRequest::resolve(std::string json_text) {
  if (!responder_) return;
  std::unique_ptr<Responder> responder = std::move(responder_);
  responder->resolve(std::move(json_text));
}

void CommandRequest::resolve_runs(const AnswerRuns& runs) {
  if (!responder_) return;
  std::unique_ptr<Responder> responder = std::move(responder_);
  responder->resolve_runs(runs);
}

void CommandRequest::reject(std::string text) {
  if (!responder_) return;
  std::unique_ptr<Responder> responder = std::move(responder_);
  responder->reject(std::move(text));
}

// Passing null closes the request without answering it: open() turns false and later answers do
// nothing until another responder is put in.
std::unique_ptr<Responder> CommandRequest::replace_responder(std::unique_ptr<Responder> responder) {
  return std::exchange(responder_, std::move(responder));
}

}  // namespace tessel
