// The embedded asset table: the page's files, each stored Brotli-compressed in the program under
// its key (its path below the page folder, beginning with "/"), and the lookup that the app's URL
// scheme serves a request path with. The table is fixed when the program is built and read-only,
// so any thread may use it.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace tessel::config {

struct EmbeddedAsset {
  std::string_view key;  // "/index.html", "/app.js", ...
  std::span<const unsigned char> compressed;
  std::size_t size;  // bytes once decompressed
};

// Returns the assets embedded at build time.
std::span<const EmbeddedAsset> embedded_assets();

// One served asset: its key, its bytes and its media type.
struct ServedAsset {
  std::string_view key;
  std::string content;
  std::string_view media_type;
};

class AssetTable {
 public:
  AssetTable() = default;
  explicit AssetTable(std::span<const EmbeddedAsset> assets) : assets_(assets) {}

  // Returns the asset with exactly this key, or null.
  const EmbeddedAsset* find(std::string_view key) const;

  // Returns the asset that a request path of the app's origin names, decompressed: the path
  // without one trailing "/", percent-decoded, without one leading "/" ("index.html" when nothing
  // is left), looked up as "/{path}", then "/{path}.html", then "/{path}/index.html", and
  // otherwise "/index.html". Fails only when the table has no "/index.html" or an asset does not
  // decompress.
  [[nodiscard]] std::expected<ServedAsset, std::string> serve(std::string_view request_path) const;

  std::span<const EmbeddedAsset> assets() const { return assets_; }

 private:
  std::span<const EmbeddedAsset> assets_;
};

// Returns the decompressed bytes of `asset`, or the reason it cannot be decompressed.
[[nodiscard]] std::expected<std::string, std::string> decompress(const EmbeddedAsset& asset);

// Returns the media type served for a key, by its extension.
std::string_view media_type_of(std::string_view key);

}  // namespace tessel::config
