// One line per event on standard error: "lumevo[level] area: text".
// Secrets never go through here.
#pragma once

#include <string_view>

namespace lumevo::log {

enum class Level { Debug, Info, Warn, Error };

// LUMEVO_LOG=debug turns on the debug lines (the DevTools traffic among them).
void set_level(Level level);
bool enabled(Level level);
void write(Level level, std::string_view area, std::string_view text);

inline void debug(std::string_view area, std::string_view text) { write(Level::Debug, area, text); }
inline void info(std::string_view area, std::string_view text) { write(Level::Info, area, text); }
inline void warn(std::string_view area, std::string_view text) { write(Level::Warn, area, text); }
inline void error(std::string_view area, std::string_view text) { write(Level::Error, area, text); }

}  // namespace lumevo::log
