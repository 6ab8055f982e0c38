// The command bridge: the table of named commands that page scripts call
// through hostInvoke, how their arguments are read, and where they run.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/config.h"
#include "core/json.h"
#include "core/result.h"

namespace lumevo {

enum class ArgType { Boolean, Integer, Number, Text, Record, Any };
enum class Required { Yes, No };

struct ArgSpec {
  std::string name;
  ArgType type;
  Required required = Required::Yes;
};

// Short commands answer at once on the event loop; the rest run on workers.
enum class RunOn { Loop, Worker };

// The arguments, checked against the command's specs: every required one is
// present with its type, optional ones are present only when well typed, and
// nothing the command does not declare is there. The answer is ordered: a
// record reaches the page with its keys in the order the command built them,
// which is the order the command's table gives.
using CommandFn = std::function<Result<OrderedJson>(const Json& args)>;

struct Command {
  std::string name;
  std::vector<ArgSpec> args;
  RunOn run_on = RunOn::Worker;
  CommandFn fn;
  // The labels of the windows whose pages may call it. The slides window only
  // draws what the presenter sends, so a command is the main window's unless
  // it names another.
  std::vector<std::string> windows{config::kMainWindow.label};
};

class CommandTable {
 public:
  void add(Command command);
  const Command* find(std::string_view name) const;  // exact, case-sensitive
  std::vector<std::string> names() const;

 private:
  std::map<std::string, Command, std::less<>> commands_;
};

// Reads the record of named arguments for a command: the declared arguments
// of the record (an absent or null record is empty), or the rejection text
// naming the command and the argument.
Result<Json> convert_arguments(const Command& command, const Json& record);

using Reply = std::function<void(Result<OrderedJson>)>;
using Executor = std::function<void(std::function<void()>)>;

class CommandBridge {
 public:
  CommandBridge(const CommandTable& table, Executor workers);

  // Called on the event loop with the label of the calling page's window.
  // Unknown names, calls from a window the command does not name and bad
  // arguments are refused at once; loop commands run inline; the others go to
  // the workers. `reply` is called exactly once, from whichever thread finished.
  void dispatch(const std::string& window, const std::string& name, const Json& args,
                Reply reply) const;

 private:
  const CommandTable& table_;
  Executor workers_;
};

}  // namespace lumevo
