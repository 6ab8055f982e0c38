/*
 * Writes a line to standard error for a message at or above a process-wide threshold. The
 * threshold comes from LUMEVO_LOG until set_level replaces it, and write tests it before taking
 * the lock.
 */
#include "core/log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace lumevo::log {
namespace {

Level initial_level() {
  const char* env = std::getenv("LUMEVO_LOG");
  if (env == nullptr) return Level::Info;
  std::string_view v(env);
  if (v == "debug") return Level::Debug;
  if (v == "warn") return Level::Warn;
  if (v == "error") return Level::Error;
  return Level::Info;
}

std::atomic<Level>& current() {
  // Initialised at the first call, so the environment is read once and logging works even during
  // static initialisation.
  static std::atomic<Level> level{initial_level()};
  return level;
}

constexpr const char* name_of(Level level) {
  switch (level) {
    case Level::Debug: return "debug";
    case Level::Info: return "info";
    case Level::Warn: return "warn";
    case Level::Error: return "error";
  }
  return "?";
}

}  // namespace

void set_level(Level level) { current().store(level); }

// Relies on Level being declared from least to most severe.
bool enabled(Level level) { return level >= current().load(); }

void write(Level level, std::string_view area, std::string_view text) {
  if (!enabled(level)) return;
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  // The explicit lengths are needed because a string_view need not end in a null.
  std::fprintf(stderr, "lumevo[%s] %.*s: %.*s\n", name_of(level), static_cast<int>(area.size()),
               area.data(), static_cast<int>(text.size()), text.data());
}

}  // namespace lumevo::log
