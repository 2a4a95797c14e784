/*
 * Turns ids into the paths of record files and project folders. An id passes check_id before it is
 * put into a record or project path, and the caller's IdUse decides which error a bad one gives.
 * append_name stands apart: it joins two names without any check.
 */
#include "tessel/store/paths.hpp"

#include "tessel/base/expected.hpp"
#include "tessel/file/path_element.hpp"
#include "tessel/gocompat/filepath.hpp"
#include "tessel/gocompat/quote.hpp"
#include "tessel/gocompat/strings.hpp"

namespace tessel::store::fs {

using gocompat::filepath::join;

// Adds a slash only where one is needed: "a" and "a/" with "b" both give "a/b", and an empty
// folder gives just "b".
std::string append_name(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!out.empty() && out.back() != '/') out += '/';
  out.append(name);
  return out;
}

bool is_safe_id(std::string_view id) { return file::is_safe_element(id); }

std::expected<void, StoreError> check_id(std::string_view id, IdUse use) {
  if (is_safe_id(id)) return {};
  // A lookup answers as if no record had this id, while other uses get a refusal that quotes it.
  if (use == IdUse::kLookup) return std::unexpected(StoreError::not_found());
  return std::unexpected(StoreError::refused(
      domain::Refusal("invalid id " + gocompat::quote(gocompat::strings::from_bytes(id)))));
}

std::expected<std::string, StoreError> record_path(std::string_view folder, std::string_view id,
                                                   IdUse use) {
  TESSEL_TRY_VOID(check_id(id, use));
  const std::string file_name = std::string(id) + ".json";
  return join({folder, file_name});
}

std::expected<std::string, StoreError> project_dir(std::string_view root,
                                                   std::string_view project_id, IdUse use) {
  TESSEL_TRY_VOID(check_id(project_id, use));
  std::string out(root);
  out += '/';
  out.append(project_id);
  return out;
}

std::expected<std::string, StoreError> project_kind_dir(std::string_view root,
                                                        std::string_view project_id,
                                                        std::string_view kind, IdUse use) {
  TESSEL_TRY_VOID(check_id(project_id, use));
  return join({root, project_id, kind});
}

}  // namespace tessel::store::fs
