// The service tests' temporary folder and known digests.
#pragma once

#include <string_view>

#include "temp_dir.h"

namespace lumevo::service::test_support {

// The host's and the service's tests share one temporary folder.
using TempFolder = lumevo::testing::TempDir;

// SHA-256 of "abc" and of no bytes, from FIPS 180-2.
inline constexpr std::string_view kSha256Abc =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
inline constexpr std::string_view kSha256Empty =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

}  // namespace lumevo::service::test_support
