// The file list of a content answer, and the developer's signature over it:
// the list says which bytes the pages will run, so it is trusted only when
// it verifies against the key built into the app.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/minisign.h"
#include "core/result.h"
#include "core/signed_file_list.h"

namespace lumevo {

// Entries without a text path and a text sha256 are skipped; a size that is
// not a non-negative integer is 0.
std::vector<ListedFile> listed_files(const Json& files);

// Which lists the app accepts.
struct ListTrust {
  std::optional<minisign::PublicKey> key;
  bool key_broken = false;  // a key was set but is not a key: nothing verifies

  // LUMEVO_CONTENT_PUBKEY from the environment (development and tests), else
  // the key built in with the same name; neither gives no key.
  static ListTrust configured();
  static ListTrust with_key(std::string_view base64_line);
};

// Whether a list may be used: signed by the key when there is one, over its
// files, version, date and load lists (signed_list_message), and dated;
// without a key, only from a service on this computer, unsigned. `list` is the
// whole list object, `files` its listed_files. The error says why, for the log.
Result<void> check_file_list(const ListTrust& trust, const Json& list,
                             const std::vector<ListedFile>& files, std::string_view base);

// The list's date when it has one of the right shape.
std::optional<std::string> list_date(const Json& list);

}  // namespace lumevo
