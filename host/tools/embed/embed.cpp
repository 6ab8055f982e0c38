// Build-time tool: packs the front end into one Brotli-compressed blob, an
// assembler file that links the blob with .incbin, and the table source that
// names each asset's place in it. Run by the build, never shipped.
//
//   lumevo_embed ROOT BLOB TABLE_CPP ASM FILE...
//
// Every FILE lies under ROOT; its key is its path below ROOT with a leading "/".

#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Entry {
  std::string key;
  std::size_t offset = 0;
  std::size_t size = 0;
  std::size_t original_size = 0;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("read " + path.string() + ": cannot open");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) throw std::runtime_error("read " + path.string() + ": read failed");
  return std::move(bytes).str();
}

// Written beside the target and renamed over it, so a failed run never
// leaves half a blob for the linker to pick up.
void write_file(const fs::path& path, const std::string& bytes) {
  fs::path temporary = path;
  temporary += ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      throw std::runtime_error("write " + path.string() + ": write failed");
    }
  }
  fs::rename(temporary, path);
}

bool already_compressed(const fs::path& path) {
  static const char* const kExtensions[] = {".png", ".webp", ".jpg",  ".jpeg",  ".gif", ".mp3",
                                            ".mp4", ".ogg",  ".woff", ".woff2", ".zip", ".gz"};
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(std::begin(kExtensions), std::end(kExtensions), ext) != std::end(kExtensions);
}

std::string compress(const std::string& input, int quality) {
  std::string output(BrotliEncoderMaxCompressedSize(input.size()), '\0');
  std::size_t size = output.size();
  if (!BrotliEncoderCompress(quality, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC, input.size(),
                             reinterpret_cast<const uint8_t*>(input.data()), &size,
                             reinterpret_cast<uint8_t*>(output.data()))) {
    throw std::runtime_error("brotli: compression failed");
  }
  output.resize(size);
  return output;
}

// Keys come from file names, so anything outside plain printable ASCII is
// written as an octal escape (at most three digits: never runs into the next).
std::string cpp_literal(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%03o", c);
      out += escaped;
    }
  }
  return out + "\"";
}

std::string asm_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string table_source(const std::vector<Entry>& entries) {
  std::string out =
      "// Made by lumevo_embed from the files under app/ at build time.\n"
      "#include <iterator>\n\n"
      "#include \"main/assets.h\"\n\n"
      "extern \"C\" const unsigned char lumevo_assets_blob[];\n\n"
      "namespace lumevo {\n";
  if (entries.empty()) {
    out +=
        "\nconst AssetTable& embedded_assets() {\n"
        "  static const AssetTable table(nullptr, 0);\n"
        "  return table;\n"
        "}\n";
  } else {
    out += "namespace {\n\nconst EmbeddedAsset kEmbedded[] = {\n";
    for (const Entry& e : entries) {
      out += "    {" + cpp_literal(e.key) + ", lumevo_assets_blob + " + std::to_string(e.offset) +
             ", " + std::to_string(e.size) + ", " + std::to_string(e.original_size) + "},\n";
    }
    out +=
        "};\n\n}  // namespace\n\n"
        "const AssetTable& embedded_assets() {\n"
        "  static const AssetTable table(kEmbedded, std::size(kEmbedded));\n"
        "  return table;\n"
        "}\n";
  }
  return out + "\n}  // namespace lumevo\n";
}

std::string asm_source(const fs::path& blob) {
  return "// Made by lumevo_embed: links the compressed front end as read-only data.\n"
         "  .section .rodata.lumevo_assets,\"a\",@progbits\n"
         "  .balign 16\n"
         "  .globl lumevo_assets_blob\n"
         "  .hidden lumevo_assets_blob\n"
         "  .type lumevo_assets_blob, @object\n"
         "lumevo_assets_blob:\n"
         "  .incbin " +
         asm_string(fs::absolute(blob).generic_string()) +
         "\n"
         "  .byte 0\n"
         "  .size lumevo_assets_blob, . - lumevo_assets_blob\n"
         "  .section .note.GNU-stack,\"\",@progbits\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: lumevo_embed ROOT BLOB TABLE_CPP ASM FILE...\n";
    return 2;
  }
  try {
    const fs::path root = fs::weakly_canonical(argv[1]);
    const fs::path blob_path = argv[2];
    const fs::path table_path = argv[3];
    const fs::path asm_path = argv[4];

    std::vector<std::pair<std::string, fs::path>> files;
    for (int i = 5; i < argc; ++i) {
      const fs::path file = fs::weakly_canonical(argv[i]);
      const fs::path relative = file.lexically_relative(root);
      if (relative.empty() || *relative.begin() == "..") {
        throw std::runtime_error(file.string() + " is not under " + root.string());
      }
      files.emplace_back("/" + relative.generic_string(), file);
    }
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());

    // Quality 11 is slow on the big scripts: compress on every core, then
    // lay the streams out in key order.
    std::vector<std::string> packed(files.size());
    std::vector<std::size_t> original_sizes(files.size());
    std::atomic<std::size_t> next{0};
    std::mutex failure_mutex;
    std::string failure;
    auto work = [&] {
      for (std::size_t i = next++; i < files.size(); i = next++) {
        try {
          const std::string bytes = read_file(files[i].second);
          // Pictures and sounds barely shrink; the top quality would only slow the build.
          const int quality =
              already_compressed(files[i].second) && bytes.size() > 64 * 1024 ? 5 : 11;
          packed[i] = compress(bytes, quality);
          original_sizes[i] = bytes.size();
        } catch (const std::exception& e) {
          std::lock_guard lock(failure_mutex);
          failure = e.what();
        }
      }
    };
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < workers; ++t) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    if (!failure.empty()) throw std::runtime_error(failure);

    std::string blob;
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < files.size(); ++i) {
      entries.push_back({files[i].first, blob.size(), packed[i].size(), original_sizes[i]});
      blob += packed[i];
    }

    write_file(blob_path, blob);
    write_file(table_path, table_source(entries));
    write_file(asm_path, asm_source(blob_path));
  } catch (const std::exception& e) {
    std::cerr << "lumevo_embed: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
