// SHA-256 as the store names and checks files and the service lists them: 64
// lower-case hex digits. One implementation, so the host and the service can
// never disagree on a file's name.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace lumevo {

// A digest taken piece by piece, for bytes that arrive or are read in parts.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;

  void update(std::string_view bytes);
  // The digest of everything given so far; the state starts again afterwards.
  std::string hex();
  void reset();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

std::string sha256_hex(std::string_view bytes);

}  // namespace lumevo
