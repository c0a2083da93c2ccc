#pragma once
// The checks every page call passes before anything is dispatched: the
// per-process key, the app origin of the calling web view, and which windows
// may use the shell's own operations.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "shell/json.h"

namespace tavro::shell {

struct PageCall {
  std::string command;
  Json args;  // always an object
};

// How deep a call's arguments may nest: the arguments object is level 1.
inline constexpr size_t kMaxArgsDepth = 64;

// Reads the message a page posted ({key, cmd, args}). Refuses a wrong or
// missing key, a web view outside the app origin and a malformed message;
// arguments nested deeper than kMaxArgsDepth are malformed too, refused
// before anything is built from them (deep values would be copied, written
// and freed by recursion).
std::expected<PageCall, std::string> read_page_call(std::string_view message_json,
                                                    std::string_view expected_key,
                                                    std::string_view view_uri);

// True for "main" and "win-" followed by decimal digits.
bool window_may_use_shell(std::string_view label);

// Names of the shell's own operations start with this prefix.
inline constexpr std::string_view kShellPrefix = "shell:";

}  // namespace tavro::shell
