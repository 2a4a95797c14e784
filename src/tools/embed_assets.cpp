// Build-time tool: compresses the page's files with Brotli and writes a C++ source that embeds
// them as the asset table of the program.
//
//   embed_assets OUTPUT.cpp DATA_FOLDER [--budget=BYTES] [--table=NAME] KEY=FILE... KEY/=FOLDER/...
//
// Each FILE is compressed at the highest quality into DATA_FOLDER/<n>.br; OUTPUT.cpp includes
// those files with the assembler's .incbin and defines tessel::config::embedded_assets() (or
// tessel::config::NAME(), for a table other than the page's, declared by whoever reads it), one
// entry per KEY in the order given. A FOLDER (written with its trailing "/") stands for every
// regular file below it, in name order, each keyed by KEY followed by its path inside FOLDER.
// With --budget, the tool fails when the compressed assets add up to more than BYTES, so the
// page cannot grow past what the program should carry without anyone noticing.
#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool read_file(const std::string& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool compress(const std::string& content, std::string& compressed) {
  std::size_t size = BrotliEncoderMaxCompressedSize(content.size());
  if (size == 0) size = content.size() + 1024;
  compressed.resize(size);
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             content.size(), reinterpret_cast<const uint8_t*>(content.data()),
                             &size, reinterpret_cast<uint8_t*>(compressed.data()))) {
    return false;
  }
  compressed.resize(size);
  return true;
}

// Returns `text` as a C++ string literal whose characters are all printable ASCII.
std::string literal(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c >= 0x20 && c < 0x7F) {
      out += c;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03o", static_cast<unsigned char>(c));
      out += escape;
    }
  }
  return out + "\"";
}

struct Asset {
  std::string key;
  std::string file;
};

// Expands "KEY/=FOLDER/" into one asset per regular file below FOLDER, in path order.
bool add_folder(const std::string& key_prefix, const std::string& folder,
                std::vector<Asset>& assets) {
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file()) files.push_back(it->path());
  }
  if (error) {
    std::cerr << "embed_assets: cannot list " << folder << ": " << error.message() << "\n";
    return false;
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    assets.push_back(
        {key_prefix + std::filesystem::relative(file, folder).generic_string(), file.string()});
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: embed_assets OUTPUT.cpp DATA_FOLDER [--budget=BYTES] KEY=FILE...\n";
    return 2;
  }
  const std::string output = argv[1];
  const std::string folder = argv[2];
  std::vector<Asset> assets;
  std::size_t budget = 0;
  std::string table = "embedded_assets";
  for (int i = 3; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.starts_with("--budget=")) {
      budget = std::stoull(argument.substr(9));
      continue;
    }
    if (argument.starts_with("--table=")) {
      table = argument.substr(8);
      continue;
    }
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos || argument[0] != '/') {
      std::cerr << "embed_assets: expected /KEY=FILE, got " << argument << "\n";
      return 2;
    }
    const std::string key = argument.substr(0, equals);
    const std::string file = argument.substr(equals + 1);
    if (file.ends_with('/') && key.ends_with('/')) {
      if (!add_folder(key, file, assets)) return 1;
    } else {
      assets.push_back({key, file});
    }
  }
  std::ostringstream symbols;
  std::ostringstream entries;
  std::size_t total = 0;
  for (std::size_t index = 0; index < assets.size(); ++index) {
    const auto& [key, file] = assets[index];
    std::string content;
    std::string compressed;
    if (!read_file(file, content)) {
      std::cerr << "embed_assets: cannot read " << file << "\n";
      return 1;
    }
    if (!compress(content, compressed)) {
      std::cerr << "embed_assets: cannot compress " << file << "\n";
      return 1;
    }
    total += compressed.size();
    const std::string blob = folder + "/" + std::to_string(index) + ".br";
    std::ofstream out(blob, std::ios::binary | std::ios::trunc);
    out.write(compressed.data(), static_cast<std::streamsize>(compressed.size()));
    if (!out) {
      std::cerr << "embed_assets: cannot write " << blob << "\n";
      return 1;
    }
    const std::string symbol = "tessel_" + table + "_" + std::to_string(index);
    symbols << "__asm__(\".section .rodata\\n.balign 16\\n"
            << symbol << ":\\n.incbin "
            << literal(literal(blob)).substr(1, literal(literal(blob)).size() - 2) << "\\n"
            << symbol << "_end:\\n.previous\\n\");\n"
            << "extern \"C\" const unsigned char " << symbol << "[];\n"
            << "extern \"C\" const unsigned char " << symbol << "_end[];\n";
    entries << "      {" << literal(key) << ", {" << symbol << ", " << symbol << "_end}, "
            << content.size() << "},\n";
  }
  if (budget > 0 && total > budget) {
    std::cerr << "embed_assets: the assets come to " << total << " bytes compressed, over the "
              << budget << "-byte budget\n";
    return 1;
  }
  std::ofstream out(output, std::ios::trunc);
  out << "// Generated by embed_assets: the page's files, Brotli-compressed.\n"
      << "#include \"config/assets.hpp\"\n\n"
      << symbols.str() << "\n"
      << "namespace tessel::config {\n\n"
      << "std::span<const EmbeddedAsset> " << table << "() {\n"
      << "  static const EmbeddedAsset kAssets[] = {\n"
      << entries.str() << "  };\n"
      << "  return kAssets;\n"
      << "}\n\n"
      << "}  // namespace tessel::config\n";
  return out ? 0 : 1;
}
