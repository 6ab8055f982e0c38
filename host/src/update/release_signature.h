// The updater's check of a downloaded release against the key built into
// Lumevo: the minisign signature (prehashed BLAKE2b-512 or the legacy form),
// the key id, and the global signature over the trusted comment. Nothing of a
// release is used before this answers success.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/minisign.h"
#include "core/result.h"

namespace lumevo::update {

// A legacy signature covers the bytes themselves, so the whole release must
// be read at once; a larger one is refused rather than held in memory.
inline constexpr std::size_t kMaxLegacyReleaseBytes = 512u * 1024 * 1024;

// The update key as built in: Base64 of a minisign.pub's text (its comment
// line and key line; 152 characters). For development and tests the .pub
// text itself, or its key line alone, is taken too.
Result<minisign::PublicKey> parse_update_key(std::string_view text);

// Verifies the release in `file` against `signature_text` (a .minisig's four
// lines). A prehashed signature is checked reading the file in pieces. Errors
// are sentences for the teacher.
Result<void> verify_release_file(const minisign::PublicKey& key, const std::filesystem::path& file,
                                 std::string_view signature_text);

// The name a release of `version` is published under (the bundle CPack makes),
// which its signature's trusted comment names.
std::string bundle_file_name(std::string_view version);

// Checks, before anything is downloaded, that the signature is the project's
// (key id and global signature) and that its trusted comment reads
// "lumevo <version> <file>" for the version offered and its bundle: a genuine
// older release offered under a newer version's name is refused here.
Result<void> check_release_comment(const minisign::PublicKey& key, std::string_view signature_text,
                                   std::string_view version);

// What tells one signed release from another of the same version: a short hex
// of its signature and global signature (the same bytes and trusted comment
// signed by the same key give the same one). "" when the signature cannot be
// read.
std::string release_id(std::string_view signature_text);

}  // namespace lumevo::update
