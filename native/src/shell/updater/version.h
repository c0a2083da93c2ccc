#pragma once
// Semantic versions (MAJOR.MINOR.PATCH, an optional pre-release after '-',
// optional build metadata after '+', which takes no part in the order), as
// the release manifest and the program name them. A leading 'v' is allowed.
#include <optional>
#include <string_view>

namespace tavro::shell::updater {

// <0, 0 or >0 as a is older than, as new as, or newer than b; none when
// either is not a semantic version.
std::optional<int> compare_versions(std::string_view a, std::string_view b);

}  // namespace tavro::shell::updater
