// Build-time tool: packs the front end into one Brotli-compressed blob, an
// assembler file that links the blob with .incbin, and the table source that
// names each asset's place in it. Run by the build, never shipped.
//
//   lumevo_embed BLOB TABLE_CPP ASM [--page PAGE]... [--not-written-yet PATH]...
//                (--root ROOT FILE...)...
//
// Every FILE lies under the ROOT given before it; its key is its path below
// that root with a leading "/". Several roots let the build add the files it
// makes itself (in the build folder) to those of app/; two files with one key
// are an error. Every script, style sheet and picture that a PAGE names must be
// among the files, except the PATHs still to be written: a missing one fails
// the build instead of leaving a page without it.

#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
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
      "// Made by lumevo_embed from the front end's files at build time.\n"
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

struct Options {
  fs::path blob;
  fs::path table;
  fs::path assembly;
  std::vector<std::string> pages;                       // keys
  std::set<std::string> not_written_yet;                // keys
  std::vector<std::pair<std::string, fs::path>> files;  // key, file
};

// "js/app.js" and "/js/app.js" both name the key "/js/app.js".
std::string as_key(std::string_view path) {
  return path.starts_with('/') ? std::string(path) : "/" + std::string(path);
}

Options parse_options(int argc, char** argv) {
  if (argc < 4) {
    throw std::invalid_argument(
        "usage: lumevo_embed BLOB TABLE_CPP ASM [--page PAGE]... [--not-written-yet PATH]... "
        "(--root ROOT FILE...)...");
  }
  Options options{argv[1], argv[2], argv[3], {}, {}, {}};
  std::optional<fs::path> root;
  for (int i = 4; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool takes_value = arg == "--page" || arg == "--not-written-yet" || arg == "--root";
    if (takes_value && i + 1 == argc)
      throw std::invalid_argument(std::string(arg) + " needs a value");
    if (arg == "--page") {
      options.pages.push_back(as_key(argv[++i]));
    } else if (arg == "--not-written-yet") {
      options.not_written_yet.insert(as_key(argv[++i]));
    } else if (arg == "--root") {
      root = fs::weakly_canonical(argv[++i]);
    } else if (!root) {
      throw std::invalid_argument(std::string(arg) + ": a file needs a --root before it");
    } else {
      const fs::path file = fs::weakly_canonical(arg);
      const fs::path relative = file.lexically_relative(*root);
      if (relative.empty() || *relative.begin() == "..") {
        throw std::runtime_error(file.string() + " is not under " + root->string());
      }
      options.files.emplace_back("/" + relative.generic_string(), file);
    }
  }
  return options;
}

std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The embedded key a page's src or href leads to, or nothing when it leads
// elsewhere: a place on the page, another scheme or host, or a file the host
// makes or reads from the content store at request time (never embedded).
std::optional<std::string> referenced_key(std::string_view page_key, std::string_view reference) {
  while (!reference.empty() && std::isspace(static_cast<unsigned char>(reference.front()))) {
    reference.remove_prefix(1);
  }
  while (!reference.empty() && std::isspace(static_cast<unsigned char>(reference.back()))) {
    reference.remove_suffix(1);
  }
  if (reference.empty() || reference.starts_with('#') || reference.starts_with("//")) {
    return std::nullopt;
  }
  const std::size_t scheme_end = reference.find(':');
  if (scheme_end != std::string_view::npos && scheme_end < reference.find_first_of("/?#")) {
    return std::nullopt;
  }
  reference = reference.substr(0, reference.find_first_of("?#"));

  std::string path = percent_decoded(reference);
  if (!path.starts_with('/')) {
    path = std::string(page_key.substr(0, page_key.rfind('/') + 1)) + path;
  }
  if (path.ends_with('/')) path += "index.html";
  // Dot segments resolve the way the browser resolves them; ".." past the
  // root stays in the key, which then names no file.
  std::vector<std::string> segments;
  std::istringstream parts(path.substr(1));
  for (std::string segment; std::getline(parts, segment, '/');) {
    if (segment == "." || segment.empty()) continue;
    if (segment == ".." && !segments.empty() && segments.back() != "..") {
      segments.pop_back();
    } else {
      segments.push_back(segment);
    }
  }
  std::string key;
  for (const std::string& segment : segments) key += "/" + segment;

  if (key == "/content-index.js" || key == "/content-audience.js" || key == "/app-version.js" ||
      key.starts_with("/subjects/")) {
    return std::nullopt;
  }
  return key;
}

// Every src and href in the page's markup, comments left out (a script that is
// commented out is not loaded).
std::vector<std::string> page_references(std::string markup) {
  for (std::size_t start = markup.find("<!--"); start != std::string::npos;
       start = markup.find("<!--", start)) {
    const std::size_t end = markup.find("-->", start + 4);
    markup.erase(start, end == std::string::npos ? std::string::npos : end + 3 - start);
  }
  static const std::regex kAttribute(
      R"re([\s:](?:src|href)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'=<>`]+)))re", std::regex::icase);
  std::vector<std::string> references;
  for (auto it = std::sregex_iterator(markup.begin(), markup.end(), kAttribute);
       it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    references.push_back(m[1].matched ? m[1].str() : m[2].matched ? m[2].str() : m[3].str());
  }
  return references;
}

// Fails with every missing file at once, each named with the page that wants it.
void check_pages(const Options& options, const std::map<std::string, fs::path>& by_key) {
  std::string missing;
  for (const std::string& page : options.pages) {
    const auto found = by_key.find(page);
    if (found == by_key.end()) {
      missing += "\n  " + page.substr(1) + " (the page itself)";
      continue;
    }
    std::set<std::string> reported;
    for (const std::string& reference : page_references(read_file(found->second))) {
      const std::optional<std::string> key = referenced_key(page, reference);
      if (!key || by_key.contains(*key) || options.not_written_yet.contains(*key)) continue;
      if (reported.insert(*key).second)
        missing += "\n  " + page.substr(1) + " names " + key->substr(1);
    }
  }
  if (!missing.empty()) {
    throw std::runtime_error("files the pages load are missing from the front end:" + missing);
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options options = parse_options(argc, argv);

    std::map<std::string, fs::path> by_key;
    for (const auto& [key, file] : options.files) {
      const auto [place, added] = by_key.emplace(key, file);
      if (!added && place->second != file) {
        throw std::runtime_error("two files for " + key + ": " + place->second.string() + " and " +
                                 file.string());
      }
    }
    check_pages(options, by_key);
    const std::vector<std::pair<std::string, fs::path>> files(by_key.begin(), by_key.end());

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

    write_file(options.blob, blob);
    write_file(options.table, table_source(entries));
    write_file(options.assembly, asm_source(options.blob));
  } catch (const std::invalid_argument& e) {
    std::cerr << "lumevo_embed: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "lumevo_embed: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
