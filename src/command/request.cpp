#include "command/request.hpp"

namespace tessel {

std::expected<Channel, std::string> CommandRequest::channel(std::string_view key) const {
  auto reference = get<std::string>(key);
  if (!reference) return std::unexpected(std::move(reference).error());
  auto id = parse_channel_reference(*reference);
  if (!id) return std::unexpected(std::move(id).error());
  return Channel(context_.page, *id);
}

void CommandRequest::resolve(std::string json_text) {
  if (!responder_) return;
  std::unique_ptr<Responder> responder = std::move(responder_);
  responder->resolve(std::move(json_text));
}

void CommandRequest::reject(std::string text) {
  if (!responder_) return;
  std::unique_ptr<Responder> responder = std::move(responder_);
  responder->reject(std::move(text));
}

std::unique_ptr<Responder> CommandRequest::replace_responder(std::unique_ptr<Responder> responder) {
  return std::exchange(responder_, std::move(responder));
}

}  // namespace tessel
