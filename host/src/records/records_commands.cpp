/*
 * Registers the commands through which the page reads, writes and deletes records and makes,
 * checks and restores backups. Each handler runs on a worker, works with the services behind
 * shared, and turns the outcome into JSON. What the store refuses comes back as an ordinary answer
 * with ok set to false and the sentence to show. Commands on a backup file go through
 * on_backup_file(), so their handlers see only a path that passed backup_path().
 */
#include "records/records_commands.h"

#include <string>

#include "core/utf8.h"

namespace lumevo::records {
namespace {

OrderedJson refused(const Error& error) {
  return OrderedJson{{"ok", false}, {"error", error.message}};
}

OrderedJson summary_json(const BackupSummary& s) {
  return OrderedJson{{"made_at", s.made_at}, {"records", s.records}, {"captures", s.captures}};
}

std::string text_or_empty(const Json& args, const char* name) {
  return args.contains(name) ? args[name].get<std::string>() : std::string();
}

// A path the teacher chose in a dialog: whole, absolute, and of a file.
Result<std::filesystem::path> backup_path(const Json& args) {
  const std::string text = args["path"].get<std::string>();
  // A NUL inside the text would cut the path short at the system call, so the file opened would
  // not be the one checked.
  if (text.empty() || text.size() > 4096 || !utf8::valid(text) ||
      text.find('\0') != std::string::npos)
    return make_error(std::string(kBadPath));
  std::filesystem::path path(text);
  if (!path.is_absolute() || !path.has_filename()) return make_error(std::string(kBadPath));
  // Only the text is tidied, /a/x/../b becoming /a/b; the disk is not consulted and links are not
  // resolved.
  return path.lexically_normal();
}

// A command on a backup file the teacher named: the path checked first.
CommandFn on_backup_file(
    std::function<OrderedJson(const std::filesystem::path&)> work) {
  return [work = std::move(work)](const Json& args) -> Result<OrderedJson> {
    auto path = backup_path(args);
    if (!path) return refused(path.error());
    return work(*path);
  };
}

OrderedJson summary_answer(const Result<BackupSummary>& summary) {
  if (!summary) return refused(summary.error());
  return OrderedJson{{"ok", true}, {"backup", summary_json(*summary)}};
}

}  // namespace

void add_records_commands(CommandTable& table, RecordServices services) {
  // Each handler holds a share, so the services live as long as any handler does.
  auto shared = std::make_shared<const RecordServices>(std::move(services));
  table.add({"records_read",
             {{"prefix", ArgType::Text, Required::No}, {"after", ArgType::Text, Required::No}},
             RunOn::Worker,
             [shared](const Json& args) -> Result<OrderedJson> {
               auto page = shared->store->read(text_or_empty(args, "prefix"),
                                               text_or_empty(args, "after"));
               if (!page) return refused(page.error());
               OrderedJson records = OrderedJson::object();
               // The value goes out as a string holding JSON, not as parsed JSON, so the page gets
               // back the text it saved.
               for (auto& r : page->records) records[r.key] = std::move(r.value);
               OrderedJson answer{{"ok", true}, {"records", std::move(records)}};
               // A missing next means this was the last page; otherwise the caller sends it back
               // as after.
               if (page->next) answer["next"] = *page->next;
               // Said on every read until a backup is restored, so the page
               // that loads at start can offer the newest sound one.
               if (auto damage = shared->store->damage()) {
                 OrderedJson d{{"moved_to", damage->moved_to.filename().string()}};
                 if (damage->backup) {
                   d["backup"] = summary_json(*damage->backup);
                   d["backup"]["path"] = damage->backup->file.string();
                 }
                 answer["damaged"] = std::move(d);
               }
               return answer;
             }});
  table.add({"records_write",
             {{"key", ArgType::Text}, {"value", ArgType::Text}},
             RunOn::Worker,
             [shared](const Json& args) -> Result<OrderedJson> {
               auto saved = shared->store->write(args["key"].get<std::string>(),
                                                 args["value"].get<std::string>());
               if (!saved) return refused(saved.error());
               return OrderedJson{{"ok", true}, {"saved", *saved}};
             }});
  table.add({"records_delete",
             {{"key", ArgType::Text}},
             RunOn::Worker,
             [shared](const Json& args) -> Result<OrderedJson> {
               auto removed = shared->store->remove(args["key"].get<std::string>());
               if (!removed) return refused(removed.error());
               // Deleting a key that is not there still answers ok, with deleted false.
               return OrderedJson{{"ok", true}, {"deleted", *removed}};
             }});
  table.add({"records_backup", {{"path", ArgType::Text}}, RunOn::Worker,
             on_backup_file([shared](const std::filesystem::path& path) {
               std::error_code ec;
               // An existing file is overwritten only if it passes as a backup, so choosing some
               // other document by mistake does not destroy it. A path with no file goes straight
               // on.
               if (std::filesystem::exists(path, ec) && !check_backup(path))
                 return refused(make_error(std::string(kNotReplaced)));
               if (auto made = shared->store->write_backup(path, shared->captures()); !made)
                 return refused(made.error());
               // The finished file is read back, so ok means it passed the check a restore makes,
               // and the counts come from the file itself.
               return summary_answer(check_backup(path, shared->store->limits()));
             })});
  table.add({"records_restore_check", {{"path", ArgType::Text}}, RunOn::Worker,
             on_backup_file([shared](const std::filesystem::path& path) {
               return summary_answer(check_backup(path, shared->store->limits()));
             })});
  table.add({"records_restore", {{"path", ArgType::Text}}, RunOn::Worker,
             on_backup_file([shared](const std::filesystem::path& path) {
               // restore() checks its own copy again, so it does not depend on
               // records_restore_check having been called first.
               auto restored = shared->store->restore(path, shared->captures());
               if (!restored) return refused(restored.error());
               return OrderedJson{{"ok", true},
                                  {"backup", summary_json(restored->summary)},
                                  {"kept", restored->kept.filename().string()}};
             })});
}

}  // namespace lumevo::records
