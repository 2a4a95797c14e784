// The names of a project's attachment files: the folder, the content and metadata file of an
// attachment, the reference file, and how a metadata file name is told to belong to an id.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessel::attachments::layout {

inline constexpr std::string_view kFolder = "attachments";
inline constexpr std::string_view kMetaSuffix = ".meta.json";
inline constexpr std::string_view kRefsFile = "refs.json";

// Returns the extension the files of an upload named `filename` carry: from the last "." of its
// last element on, lower-cased; "" when that element has no ".".
std::string extension_of(std::string_view filename);

// Returns the content file of the attachment: `folder`/<id><extension>.
std::string bin_path(std::string_view folder, std::string_view attachment_id,
                     std::string_view extension);
// Returns the metadata file of the attachment: the content file followed by ".meta.json".
std::string meta_path(std::string_view folder, std::string_view attachment_id,
                      std::string_view extension);

// Returns the name of the hidden file a content arrives in before it becomes attachment content:
// ".<id>.arriving", passed over by every listing as its name begins with ".".
std::string arriving_name(std::string_view id);
// Returns whether `name` is such a file's name: "." and ".arriving" around a non-empty id.
bool is_arriving_name(std::string_view name);

// Returns whether `name` is a metadata file name: ".meta.json" at its end.
bool is_meta_name(std::string_view name);

// Returns the extension part of `name` when it is the metadata file name of `attachment_id`
// exactly: the id, then nothing or one extension ("." and no further "."), then ".meta.json".
std::optional<std::string_view> meta_name_extension(std::string_view name,
                                                    std::string_view attachment_id);

}  // namespace tessel::attachments::layout
