// FolderClaim: the process's claim on its data folder, as a restore sees it. A restore trades a
// new folder into the data folder's place; a claim held on the old folder would stay with the old
// folder, leaving the new one free for another process. So the restore claims the new folder
// before the trade, while the old one is still held, and settles once the trade is made or has
// failed: there is no moment when the data folder's path is unclaimed.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace tessel::migration {

class FolderClaim {
 public:
  virtual ~FolderClaim() = default;

  // Claims the folder at `path`, about to take the claimed folder's place, in addition to the
  // folder held now; fails with the text of why it cannot be claimed.
  [[nodiscard]] virtual std::expected<void, std::string> claim_incoming(std::string_view path) = 0;
  // With `traded`, the incoming folder took the data folder's place: the old folder is let go.
  // Without, the incoming claim is let go and the old folder stays claimed.
  virtual void settle(bool traded) = 0;
};

}  // namespace tessel::migration
