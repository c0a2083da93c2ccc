#include "settings/reader.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "shell/json_scan.h"

namespace tavro::settings {
namespace {

constexpr std::array<std::string_view, 4> kKeys = {"theme", "developerMode", "zoom", "textWidth"};

constexpr std::array kThemes = {std::pair{std::string_view("system"), ThemeMode::System},
                                std::pair{std::string_view("light"), ThemeMode::Light},
                                std::pair{std::string_view("dark"), ThemeMode::Dark}};
constexpr std::array kWidths = {std::pair{std::string_view("narrow"), TextWidth::Narrow},
                                std::pair{std::string_view("wide"), TextWidth::Wide},
                                std::pair{std::string_view("full"), TextWidth::Full}};

template <class E, size_t N>
std::optional<E> by_name(const std::array<std::pair<std::string_view, E>, N>& names,
                         std::string_view name) {
  for (const auto& [text, value] : names)
    if (text == name) return value;
  return std::nullopt;
}

template <class E, size_t N>
std::expected<E, std::string> read_enum(const std::array<std::pair<std::string_view, E>, N>& names,
                                        std::string_view key, const Json& value) {
  std::optional<E> found;
  if (value.is_string()) {
    found = by_name(names, value.get_ref<const std::string&>());
  } else if (value.is_object() && value.size() == 1 && value.begin().value().is_null()) {
    found = by_name(names, value.begin().key());
  }
  if (found) return *found;
  std::string reason(key);
  reason += ": expected one of";
  for (size_t i = 0; i < N; ++i)
    reason.append(i == 0 ? " \"" : ", \"").append(names[i].first).append("\"");
  return std::unexpected(reason);
}

// Reads the field at `index` of the key order into `out`.
std::expected<void, std::string> read_field(Settings& out, size_t index, const Json& value) {
  switch (index) {
    case 0: {
      auto theme = read_enum(kThemes, kKeys[0], value);
      if (!theme) return std::unexpected(theme.error());
      out.theme = *theme;
      return {};
    }
    case 1:
      if (!value.is_boolean()) return std::unexpected("developerMode: expected true or false");
      out.developer_mode = value.get<bool>();
      return {};
    case 2:
      if (!value.is_number()) return std::unexpected("zoom: expected a number");
      out.zoom = value.get<double>();
      return {};
    default: {
      auto width = read_enum(kWidths, kKeys[3], value);
      if (!width) return std::unexpected(width.error());
      out.text_width = *width;
      return {};
    }
  }
}

bool is_known_key(std::string_view key) {
  return std::find(kKeys.begin(), kKeys.end(), key) != kKeys.end();
}

// Walks the text once to find the duplicate keys that matter: a known key
// given twice in the record object, or any key given twice inside the value
// of an enumeration (which must have exactly one key). The tree reader keeps
// only one of two equal keys, so this has to be seen in the text itself.
class DuplicateScan final : public shell::JsonScan {
 public:
  bool start_object(std::size_t) override {
    const bool slot = child_is_enum();
    advance();
    stack_.push_back(Frame{true, slot, {}, {}, 0});
    return true;
  }
  bool key(string_t& key) override {
    Frame& frame = stack_.back();
    const bool seen = std::find(frame.keys.begin(), frame.keys.end(), key) != frame.keys.end();
    if (seen && (frame.enum_value || (stack_.size() == 1 && is_known_key(key)))) found = true;
    frame.keys.push_back(key);
    frame.key = key;
    return true;
  }
  bool end_object() override { return pop(); }
  bool start_array(std::size_t) override {
    advance();
    stack_.push_back(Frame{false, false, {}, {}, 0});
    return true;
  }
  bool end_array() override { return pop(); }

 private:
  bool scalar() override { return advance(); }
  struct Frame {
    bool object = false;
    bool enum_value = false;
    std::vector<std::string> keys;
    std::string key;   // the member being read, in an object
    size_t index = 0;  // the element being read, in an array
  };

  // Whether a value starting now sits where `theme` or `textWidth` is read.
  bool child_is_enum() const {
    if (stack_.size() != 1) return false;
    const Frame& top = stack_.back();
    if (top.object) return top.key == kKeys[0] || top.key == kKeys[3];
    return top.index == 0 || top.index == 3;
  }
  bool advance() {
    if (!stack_.empty() && !stack_.back().object) ++stack_.back().index;
    return true;
  }
  bool pop() {
    stack_.pop_back();
    return true;
  }

  std::vector<Frame> stack_;
};

}  // namespace

std::expected<Settings, std::string> read_settings_value(const Json& value) {
  Settings out;
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      const auto known = std::find(kKeys.begin(), kKeys.end(), key);
      if (known == kKeys.end()) continue;
      auto ok = read_field(out, static_cast<size_t>(known - kKeys.begin()), member);
      if (!ok) return std::unexpected(ok.error());
    }
    return out;
  }
  if (value.is_array()) {
    if (value.size() > kKeys.size())
      return std::unexpected("expected a settings array of at most 4 values");
    for (size_t i = 0; i < value.size(); ++i) {
      auto ok = read_field(out, i, value[i]);
      if (!ok) return std::unexpected(ok.error());
    }
    return out;
  }
  return std::unexpected("expected a settings object");
}

std::expected<Settings, std::string> read_settings_text(std::string_view text) {
  DuplicateScan scan;
  const auto value = shell::parse_scanned(text, scan);
  if (!value) return std::unexpected(value.error());
  return read_settings_value(*value);
}

}  // namespace tavro::settings
