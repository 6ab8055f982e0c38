#include "commands/commands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <utility>

#include "core/log.h"

namespace lumevo {

namespace {


// What the page should have sent, in the words of the two rejection texts.
std::string_view needed(ArgType type) {
  switch (type) {
    case ArgType::Boolean:
      return "true or false";
    case ArgType::Integer:
      return "a whole number";
    case ArgType::Number:
      return "a number";
    case ArgType::Text:
      return "a text";
    case ArgType::Record:
      return "a record";
    case ArgType::Any:
      return "any value";
  }
  return "a value";
}

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

Error missing(const Command& command, const ArgSpec& arg) {
  return make_error("The command " + in_quotes(command.name) + " needs the argument " +
                    in_quotes(arg.name) + " (" + std::string(needed(arg.type)) + ").");
}

Error mistyped(const Command& command, const ArgSpec& arg) {
  return make_error("For the command " + in_quotes(command.name) + ", the argument " +
                    in_quotes(arg.name) + " must be " + std::string(needed(arg.type)) + ".");
}

// JavaScript has one number type, so 3 may arrive as 3.0: a whole number in
// range is an integer, anything with a fraction is not.
std::optional<Json> as_integer(const Json& value) {
  if (value.is_number_integer()) return value;
  if (!value.is_number_float()) return std::nullopt;
  const double number = value.get<double>();
  constexpr double kLimit = 9007199254740992.0;  // 2^53: beyond it doubles skip integers
  if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > kLimit) {
    return std::nullopt;
  }
  return Json(static_cast<std::int64_t>(number));
}

// The argument in its own type, or nothing when it has another.
std::optional<Json> converted(const Json& value, ArgType type) {
  switch (type) {
    case ArgType::Boolean:
      return value.is_boolean() ? std::optional<Json>(value) : std::nullopt;
    case ArgType::Integer:
      return as_integer(value);
    case ArgType::Number:
      return value.is_number() ? std::optional<Json>(value) : std::nullopt;
    case ArgType::Text:
      return value.is_string() ? std::optional<Json>(value) : std::nullopt;
    case ArgType::Record:
      return value.is_object() ? std::optional<Json>(value) : std::nullopt;
    case ArgType::Any:
      return value;
  }
  return std::nullopt;
}

// The one place where a command's exception becomes an answer: the page gets
// the failure text and the host goes on.
Result<OrderedJson> run_guarded(const Command& command, const Json& args) {
  try {
    return command.fn(args);
  } catch (const std::exception& e) {
    log::warn("commands", command.name + " failed: " + e.what());
    return make_error(e.what());
  } catch (...) {
    log::warn("commands", command.name + " failed with an unknown exception");
    return make_error("The command " + in_quotes(command.name) + " failed.");
  }
}

}  // namespace

void CommandTable::add(Command command) {
  std::string name = command.name;
  commands_.insert_or_assign(std::move(name), std::move(command));
}

const Command* CommandTable::find(std::string_view name) const {
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> out;
  out.reserve(commands_.size());
  for (const auto& entry : commands_) out.push_back(entry.first);
  return out;
}

Result<Json> convert_arguments(const Command& command, const Json& record) {
  if (record.is_null()) {
    // A command whose arguments are all optional may be called with nothing at all.
    Json empty = Json::object();
    for (const ArgSpec& arg : command.args) {
      if (arg.required == Required::Yes) return missing(command, arg);
    }
    return empty;
  }
  if (!record.is_object()) {
    return make_error("The command " + in_quotes(command.name) +
                      " takes its arguments as a record.");
  }
  // Only what the command declares is passed on: a page cannot slip in a
  // key that a command, or something it forwards the record to, would act on.
  Json args = Json::object();
  for (const ArgSpec& arg : command.args) {
    auto it = record.find(arg.name);
    // A null optional argument is the page's way of leaving it out.
    const bool absent = it == record.end() || (it->is_null() && arg.required == Required::No);
    if (absent) {
      if (arg.required == Required::Yes) return missing(command, arg);
      continue;
    }
    std::optional<Json> value = converted(*it, arg.type);
    if (!value) return mistyped(command, arg);
    args[arg.name] = std::move(*value);
  }
  return args;
}

CommandBridge::CommandBridge(const CommandTable& table, Executor workers)
    : table_(table), workers_(std::move(workers)) {}

void CommandBridge::dispatch(const std::string& window, const std::string& name, const Json& args,
                             Reply reply) const {
  const Command* command = table_.find(name);
  if (!command) {
    reply(make_error("Lumevo has no command named " + in_quotes(name) + "."));
    return;
  }
  if (std::find(command->windows.begin(), command->windows.end(), window) ==
      command->windows.end()) {
    log::warn("commands", name + " refused to the window " + in_quotes(window));
    reply(make_error("The command " + in_quotes(name) + " cannot be called from this window."));
    return;
  }
  Result<Json> converted_args = convert_arguments(*command, args);
  if (!converted_args) {
    reply(converted_args.error());
    return;
  }
  // The reply is called outside the guard, so a reply that throws can never
  // be answered a second time with its own exception. A bridge made without
  // workers (a tool, a test) runs everything where it is called.
  if (command->run_on == RunOn::Loop || !workers_) {
    reply(run_guarded(*command, *converted_args));
    return;
  }
  workers_([command, args = std::move(converted_args).value(), reply = std::move(reply)] {
    reply(run_guarded(*command, args));
  });
}

}  // namespace lumevo
