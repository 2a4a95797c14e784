/*
 * Checks how an asset table turns a request path into content, and what the generated
 * configuration holds. The lookup order is tested on small tables built in memory, where an
 * asset's content equals its key, so the text served tells which key was chosen. The embedded
 * table is then compared with the page files on disk, and handed to the generated context whose
 * window, version and icons are checked. TESSEL_PAGE_DIR and TESSEL_ICON_DIR give the folders to
 * compare with.
 */
#include "config/assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "config/app_config.hpp"

namespace tessel::config {
namespace {

// A table of small assets whose content is their own key, compressed as the build does.
class TestTable {
 public:
  explicit TestTable(std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) {
      // Tiny inputs can grow when compressed, so each buffer gets 64 spare bytes: "/docs" is 5
      // bytes and gets 69.
      std::vector<unsigned char>& compressed = blobs_.emplace_back(key.size() + 64);
      std::size_t size = compressed.size();
      EXPECT_TRUE(BrotliEncoderCompress(
          BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, key.size(),
          reinterpret_cast<const uint8_t*>(key.data()), &size, compressed.data()));
      // The encoder takes the buffer's capacity in `size` and leaves the compressed length there.
      // The trim comes before the asset is recorded, so that the asset covers the compressed bytes
      // and not the unused tail.
      compressed.resize(size);
      assets_.push_back({key, compressed, key.size()});
    }
  }
  // The compressed bytes stay owned by `blobs_`, so this object has to outlive the table.
  AssetTable table() const { return AssetTable(assets_); }

 private:
  // A list never moves its elements, so the bytes an asset refers to stay in place while more are
  // added.
  std::list<std::vector<unsigned char>> blobs_;
  std::vector<EmbeddedAsset> assets_;
};

// A failed lookup is reported without ending the test, and the empty string returned lets the
// remaining cases run.
std::string served(const AssetTable& table, std::string_view path) {
  auto asset = table.serve(path);
  EXPECT_TRUE(asset.has_value()) << path;
  return asset ? asset->content : std::string();
}

TEST(AssetLookup, FollowsTheLookupOrder) {
  TestTable assets{"/index.html",      "/assets/app.js", "/about.html",
                   "/docs/index.html", "/docs",          "/ä.txt"};
  const AssetTable table = assets.table();
  // An exact key wins over a derived one, so "/docs/" gives "/docs" and not "/docs/index.html".
  // One trailing slash is forgiven but not two, and an unknown path or a bad escape such as "%zz"
  // falls back to "/index.html".
  const std::pair<const char*, const char*> cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/assets/app.js", "/assets/app.js"},
      {"/assets/app.js/", "/assets/app.js"},
      {"assets/app.js", "/assets/app.js"},
      {"/assets/%61pp.js", "/assets/app.js"},
      {"/%C3%A4.txt", "/ä.txt"},
      {"/about", "/about.html"},
      {"/docs", "/docs"},
      {"/docs/", "/docs"},
      {"/nothing/here", "/index.html"},
      {"/assets/app.js//", "/index.html"},
      {"/%zz", "/index.html"},
  };
  for (const auto& [path, key] : cases) EXPECT_EQ(served(table, path), key) << path;
  // Needs a table of its own: above, the key "/docs" hides the step that tries a folder's
  // index.html.
  TestTable folder{"/index.html", "/guide/index.html"};
  EXPECT_EQ(served(folder.table(), "/guide"), "/guide/index.html");
}

TEST(AssetLookup, ServesTheEmbeddedPageByteForByte) {
  const AssetTable table(embedded_assets());
  for (const char* name : {"index.html", "app.js", "app.css"}) {
    std::ifstream file(std::string(TESSEL_PAGE_DIR) + "/" + name, std::ios::binary);
    const std::string expected{std::istreambuf_iterator<char>(file),
                               std::istreambuf_iterator<char>()};
    auto asset = table.serve(std::string("/") + name);
    ASSERT_TRUE(asset.has_value());
    EXPECT_EQ(asset->content, expected) << name;
  }
  EXPECT_EQ(table.serve("/")->media_type, "text/html; charset=utf-8");
  EXPECT_EQ(table.serve("/app.js")->media_type, "text/javascript; charset=utf-8");
  EXPECT_EQ(table.serve("/fonts/inter-400.otf")->media_type, "font/otf");
  // Asks `find`, because `serve` would answer a missing licence with the fallback page.
  EXPECT_NE(table.find("/licenses/Inter-OFL.txt"), nullptr);
}

TEST(AssetLookup, ADamagedAssetIsAnErrorNotAPage) {
  const unsigned char garbage[] = {0xFF, 0xFF, 0xFF};
  // 10 is the size claimed for the decompressed content; the three bytes are no valid stream.
  const EmbeddedAsset broken[] = {{"/index.html", garbage, 10}};
  EXPECT_FALSE(AssetTable(broken).serve("/").has_value());
  // An empty table lacks even the fallback page, so there is nothing to serve.
  EXPECT_FALSE(AssetTable().serve("/").has_value());
}

TEST(Configuration, HasOneMainWindowThatTheSetupStepCreates) {
  const Context context = run::generated_context(AssetTable(embedded_assets()));
  ASSERT_EQ(context.windows.size(), 1u);
  const WindowConfig* main = context.find_window("main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(*main, (WindowConfig{.label = "main",
                                 .create_at_start = false,
                                 .url = "index.html",
                                 .title = "Tessel",
                                 .width = 1280,
                                 .height = 800,
                                 .min_width = 900,
                                 .min_height = 600}));
  EXPECT_EQ(context.find_window("Main"), nullptr);
  EXPECT_EQ(context.product_name, "Tessel");
  EXPECT_EQ(context.version, "1.29.2-alpha");
}

// Returns the width and height a PNG file's header gives, or zeros for a file that is no PNG.
std::pair<std::uint32_t, std::uint32_t> png_size(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  // A file shorter than 24 bytes fails the read. In a PNG the 8-byte signature and a 4-byte length
  // come before the chunk type at offset 12; width follows at 16 and height at 20.
  if (!in || std::string_view(reinterpret_cast<char*>(header) + 12, 4) != "IHDR") return {0, 0};
  const auto number = [&](int at) {
    // PNG numbers are big-endian: bytes 0, 0, 1, 0 give 256. Each shifted byte is widened first,
    // so that a high top byte can't overflow a signed int.
    return std::uint32_t{header[at]} << 24 | std::uint32_t{header[at + 1]} << 16 |
           std::uint32_t{header[at + 2]} << 8 | header[at + 3];
  };
  return {number(16), number(20)};
}

TEST(Configuration, CarriesItsIconsAndTheDefaultWindowIcon) {
  const Context context = run::generated_context(AssetTable(embedded_assets()));
  EXPECT_EQ(context.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                     "icons/128x128@2x.png", "icons/icon.png",
                                                     "icons/icon.icns", "icons/icon.ico"}));
  // The build draws each PNG of the list from the one SVG, at the size its name gives.
  const std::pair<std::string, std::uint32_t> sizes[] = {
      {"32x32.png", 32}, {"128x128.png", 128}, {"128x128@2x.png", 256}, {"icon.png", 512}};
  for (const auto& [name, size] : sizes) {
    EXPECT_EQ(png_size(std::string(TESSEL_ICON_DIR) + "/" + name), std::pair(size, size)) << name;
  }
  // The window icon is that picture at 32 by 32 as RGBA: clear in the rounded corners, opaque
  // in the middle.
  const WindowIcon& icon = context.window_icon;
  ASSERT_EQ(icon.width, 32);
  ASSERT_EQ(icon.height, 32);
  ASSERT_EQ(icon.rgba.size(), 4096u);
  // Pixels lie row by row, four bytes each with alpha last: (16, 16) is byte (16 * 32 + 16) * 4 +
  // 3 = 2115 of the 4096.
  const auto alpha = [&](int x, int y) { return icon.rgba[(y * 32 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(31, 31), 0);
  EXPECT_EQ(alpha(16, 16), 255);
  // Near the left edge but halfway down, so only the corners may be clear.
  EXPECT_EQ(alpha(4, 16), 255);
}

}  // namespace
}  // namespace tessel::config
