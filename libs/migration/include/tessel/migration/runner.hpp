// Bringing a data folder from its stored version to the current one. A fixed table of steps,
// one per version, each rewriting the record files that version changed; the runner picks the
// steps a stored version still needs, runs them in order, announces each one before it starts,
// and turns the first failure into one message that names the step. It records no version and
// restores nothing: the migration command takes the safety archive first, records the version
// reached and restores the archive after a failure.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "tessel/base/error.hpp"
#include "tessel/ids/ids.hpp"
#include "tessel/migration/context.hpp"
#include "tessel/migration/error.hpp"

namespace tessel::migration::runner {

// The cases of RunError.
struct RunErrorCases {
  // The stored version is below 0.
  struct NegativeVersion {
    std::int64_t version;
    bool operator==(const NegativeVersion&) const = default;
  };
  // The data folder cannot be examined; the cause is kept but not shown.
  struct FolderUnreadable {
    Error cause;
    bool operator==(const FolderUnreadable&) const = default;
  };
  // A step failed; the text is complete.
  struct StepFailed {
    std::string text;
    bool operator==(const StepFailed&) const = default;
  };
  using Variant = std::variant<NegativeVersion, FolderUnreadable, StepFailed>;
};

// The error of admission and of a run.
class [[nodiscard]] RunError : public base::ErrorOf<RunErrorCases> {
 public:
  using ErrorOf::ErrorOf;

  // Returns "data version {} is not one any version writes", "cannot read the data folder to tell
  // its version", or the step failure's text.
  std::string display() const;
};

// Returns the current data version, 13.
constexpr std::int64_t latest_version() { return 13; }

// One entry of the step table.
struct Step {
  // What the step does; also the progress text users see.
  std::string_view description;
  std::expected<void, Error> (*run)(const Context& context, ids::Ids& ids);
  // The version the folder has once the step has run.
  std::int64_t version;
};

// The nine steps, versions 5 to 13 in ascending order.
extern const std::array<Step, 9> STEPS;

// Called before each pending step with its position among the pending steps (from 1), their
// number, the step's version and its description.
using Progress = std::function<void(std::int32_t index, std::int32_t count, std::int32_t version,
                                    std::string description)>;

// Runs the steps that `stored_version` still needs and returns the version the folder has then:
// 13 for a fresh folder, the stored version when nothing is pending (14 stays 14). A failing step
// stops the run with StepFailed "migration {version} ({description}): {error}"; what earlier steps
// wrote stays.
[[nodiscard]] std::expected<std::int64_t, RunError> run_pending(std::int64_t stored_version,
                                                                const Context& context,
                                                                ids::Ids& ids,
                                                                const Progress& progress);

}  // namespace tessel::migration::runner
