// The command bridge's reading of a page's argument record, for every command
// of the table: the first byte picks the command, the rest is the record.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "commands/commands.h"
#include "core/json.h"
#include "capture/capture_store.h"
#include "content/content_store.h"
#include "main/command_table.h"
#include "records/record_store.h"
#include "webview/chromium_launcher.h"
#include "update/updater.h"
#include "webview/webview.h"

namespace {

const lumevo::CommandTable& table() {
  // The app's own table, from parts that are never started.
  static lumevo::ContentStore store;
  static const auto host =
      lumevo::webview::make_host(lumevo::make_chromium_launcher("/nonexistent/chromium"));
  static const lumevo::CommandTable commands = [] {
    lumevo::CommandTable t;
    lumevo::register_commands(
        t, {store, *host, std::make_shared<lumevo::capture::CaptureStore>(),
            std::make_shared<lumevo::update::Updater>(
                lumevo::update::builtin_settings("/proc/self/exe")),
            {}, {}, std::make_shared<lumevo::records::RecordStore>()});
    return t;
  }();
  return commands;
}

bool has_type(const lumevo::Json& value, lumevo::ArgType type) {
  using lumevo::ArgType;
  switch (type) {
    case ArgType::Boolean:
      return value.is_boolean();
    case ArgType::Integer:
      return value.is_number_integer();
    case ArgType::Number:
      return value.is_number();
    case ArgType::Text:
      return value.is_string();
    case ArgType::Record:
      return value.is_object();
    case ArgType::Any:
      return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::vector<std::string> names = table().names();
  const lumevo::Command* command = table().find(names[data[0] % names.size()]);
  const lumevo::Json record = lumevo::Json::parse(
      std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), nullptr, false);
  if (record.is_discarded()) return 0;

  auto args = lumevo::convert_arguments(*command, record);
  if (!args) {
    // A refusal names the command, so the page's message says which call failed.
    if (args.error().message.find(command->name) == std::string::npos) __builtin_trap();
    return 0;
  }
  // What a command gets: only its declared arguments, the required ones
  // present, each of its type.
  if (!args->is_object()) __builtin_trap();
  for (const auto& [name, value] : args->items()) {
    const lumevo::ArgSpec* declared = nullptr;
    for (const auto& s : command->args)
      if (s.name == name) declared = &s;
    if (declared == nullptr) __builtin_trap();
    if (declared->type != lumevo::ArgType::Any && !has_type(value, declared->type))
      __builtin_trap();
  }
  for (const auto& declared : command->args)
    if (declared.required == lumevo::Required::Yes && !args->contains(declared.name))
      __builtin_trap();
  return 0;
}
