/*
 * Turns a request path into a decompressed asset with its media type. serve cleans the path, tries
 * its candidate keys through find, falls back to the index page, then calls decompress and
 * media_type_of. The table is only read, and each call decompresses into a string of its own.
 */
#include "config/assets.hpp"

#include <brotli/decode.h>

#include <array>
#include <optional>
#include <utility>

#include "tessel/base/utf8.hpp"

namespace tessel::config {
namespace {

// Returns -1 for a character that is no hexadecimal digit; 'b' gives 98 - 97 + 10 = 11.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes every "%XX" escape; a "%" not followed by two hexadecimal digits stays as it is.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The bound makes sure both digits exist, so a "%4" at the end is copied unchanged.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_digit(text[i + 1]);
      const int low = hex_digit(text[i + 2]);
      if (high >= 0 && low >= 0) {
        // For "%2F" this is 2 * 16 + 15 = 47, the character "/".
        out.push_back(static_cast<char>(high * 16 + low));
        // Skips the two digits so that they are not read again: "%2541" becomes "%41", not "A".
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

const EmbeddedAsset* AssetTable::find(std::string_view key) const {
  for (const EmbeddedAsset& asset : assets_) {
    if (asset.key == key) return &asset;
  }
  return nullptr;
}

std::expected<ServedAsset, std::string> AssetTable::serve(std::string_view request_path) const {
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  // Repairs the text after decoding, because escapes such as "%FF" can produce bytes that are not
  // valid UTF-8.
  std::string path = base::utf8::replace_invalid_sequences(percent_decode(request_path));
  if (path.starts_with('/')) path.erase(0, 1);
  if (path.empty()) path = "index.html";
  // For "/about/" the path is now "about", giving "/about", "/about.html" and "/about/index.html";
  // the first key found wins.
  const std::array<std::string, 3> candidates = {"/" + path, "/" + path + ".html",
                                                 "/" + path + "/index.html"};
  const EmbeddedAsset* asset = nullptr;
  for (const std::string& candidate : candidates) {
    asset = find(candidate);
    if (asset != nullptr) break;
  }
  if (asset == nullptr) asset = find("/index.html");
  if (asset == nullptr) return std::unexpected("the page has no /index.html");
  auto content = decompress(*asset);
  if (!content) return std::unexpected(std::move(content).error());
  return ServedAsset{asset->key, std::move(*content), media_type_of(asset->key)};
}

std::expected<std::string, std::string> decompress(const EmbeddedAsset& asset) {
  std::string content(asset.size, '\0');
  std::size_t size = content.size();
  const BrotliDecoderResult result =
      BrotliDecoderDecompress(asset.compressed.size(), asset.compressed.data(), &size,
                              reinterpret_cast<std::uint8_t*>(content.data()));
  // The decoder has set `size` to the bytes it wrote, so output shorter than the recorded size is
  // refused too.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || size != asset.size) {
    return std::unexpected("the asset " + std::string(asset.key) + " does not decompress");
  }
  return content;
}

std::string_view media_type_of(std::string_view key) {
  // The count must equal the number of rows: a spare slot would hold an empty extension, which
  // every key ends with.
  constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kTypes = {{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".txt", "text/plain; charset=utf-8"},
      {".otf", "font/otf"},
      {".ttf", "font/ttf"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".svg", "image/svg+xml"},
  }};
  for (const auto& [extension, type] : kTypes) {
    // Compares whole endings, so ".woff" does not catch a ".woff2" key whatever the row order.
    // Case matters: ".HTML" gets the general type below.
    if (key.ends_with(extension)) return type;
  }
  return "application/octet-stream";
}

}  // namespace tessel::config
