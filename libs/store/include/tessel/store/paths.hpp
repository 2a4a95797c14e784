// Where records live in the data folder, and the one check every id passes before it becomes part
// of a path. An id is safe when it is exactly one visible path element: not empty, not beginning
// with "." (listings, purges and removals by match skip such names, so a record under one would be
// lost from view; "." and ".." are among them), and without "/" or NUL. An unsafe id can name no
// stored record, so a lookup, update or delete with it answers "not found" (or the kind's own
// not-found answer), and a create with it is refused with "invalid id {quoted id}"; no path outside
// its folder is ever formed from it.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "tessel/store/error.hpp"

namespace tessel::store::fs {

// Returns `folder` and `name` joined as a folder listing joins them: a "/" between them unless the
// folder is empty or already ends with "/", and no cleaning.
[[nodiscard]] std::string append_name(std::string_view folder, std::string_view name);

// Returns whether `id` is one safe path element (see the header comment).
[[nodiscard]] bool is_safe_id(std::string_view id);

// What an id is used for, which decides how an unsafe one is answered.
enum class IdUse {
  kLookup,  // reading, changing or removing a record that should exist: StoreError::NotFound
  kCreate,  // writing a new record: StoreError::Refused "invalid id {quoted id}"
};

// Returns success for a safe id, else the error that `use` calls for.
[[nodiscard]] std::expected<void, StoreError> check_id(std::string_view id, IdUse use);

// Returns the record file of `id` in `folder`: the folder and the id followed by ".json", joined
// and cleaned by gocompat::filepath::join.
[[nodiscard]] std::expected<std::string, StoreError> record_path(std::string_view folder,
                                                                 std::string_view id, IdUse use);

// Returns the folder of the project `project_id`: the root, "/" and the id, appended as they are.
[[nodiscard]] std::expected<std::string, StoreError> project_dir(std::string_view root,
                                                                 std::string_view project_id,
                                                                 IdUse use);

// Returns the kind folder `kind` (for example "wiki") of the project `project_id`: join of the
// root, the project id and the kind.
[[nodiscard]] std::expected<std::string, StoreError> project_kind_dir(std::string_view root,
                                                                      std::string_view project_id,
                                                                      std::string_view kind,
                                                                      IdUse use);

}  // namespace tessel::store::fs
