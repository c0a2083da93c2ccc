#pragma once
// The daily update-check claim: at most one window per process may check on
// its own, and only when a day has passed since the last granted claim,
// whose time "last-update-check" in the configuration folder records.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace tavro::updates {

inline constexpr std::uint64_t kClaimIntervalSeconds = 86'400;
inline constexpr std::string_view kLastCheckFile = "last-update-check";

// The file's content as a time: white space trimmed at both ends, an
// optional '+', then decimal digits that fit 64 bits; anything else is 0.
std::uint64_t read_last_check(std::string_view content);

// `claimed` is the process's flag; `config_dir` is none when the folder
// cannot be resolved; `now` is in whole seconds since the epoch.
bool claim_update_check(std::atomic<bool>& claimed,
                        const std::optional<std::filesystem::path>& config_dir, std::uint64_t now);

}  // namespace tavro::updates
