// The per-thread flag that tells a raw JSON value that the compatible writer is running on this
// thread. Raw JSON agrees to write itself only then, so its text never reaches another format.
#pragma once

namespace tessel::gocompat::json {

// Returns whether some to_vec_indent (or to_vec_compact) call is running on this thread.
[[nodiscard]] bool in_gocompat();

// Sets the flag for its lifetime and then puts the earlier value back, so guards nest.
class InGocompat {
 public:
  InGocompat();
  ~InGocompat();
  InGocompat(const InGocompat&) = delete;
  InGocompat& operator=(const InGocompat&) = delete;

 private:
  bool previous_;
};

}  // namespace tessel::gocompat::json
