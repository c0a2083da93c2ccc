#include "settings/reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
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

// The text of a field's error, whatever the value: null is valid for none.
std::string field_error(size_t index) {
  Settings scratch;
  return read_field(scratch, index, Json()).error();
}

// Reads the record from the file text in one pass, without building a tree
// of the whole text: only the value of a known field is taken (a scalar, or
// the one-key object of an enumeration), the values of unknown keys are
// skipped however deep they go, and the first thing that makes the record
// unreadable ends the reading. A tree would also keep only one of two equal
// keys, where a known key given twice must be refused.
class RecordReader final : public nlohmann::json_sax<Json> {
 public:
  Settings record;
  std::string error;

  bool null() override { return scalar(Json()); }
  bool boolean(bool value) override { return scalar(Json(value)); }
  bool number_integer(number_integer_t value) override { return scalar(Json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return scalar(Json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return scalar(Json(value)); }
  bool string(string_t& value) override { return scalar(Json(value)); }
  bool binary(binary_t&) override { return fail("not one JSON value"); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return fail("not one JSON value");
  }

  bool start_object(std::size_t) override { return open(true); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& key) override {
    if (skipping_ > 0) return true;
    if (depth_ == 2) {  // in an enumeration's object: any key twice is refused
      if (enum_value_.contains(key)) return fail("a key given twice");
      enum_key_ = key;
      return true;
    }
    const auto known = std::find(kKeys.begin(), kKeys.end(), key);
    if (known == kKeys.end()) {
      member_ = kUnknown;
      return true;
    }
    member_ = static_cast<size_t>(known - kKeys.begin());
    if (seen_[member_]) return fail("a key given twice");
    seen_[member_] = true;
    return true;
  }

 private:
  static constexpr size_t kUnknown = SIZE_MAX;

  bool fail(std::string reason) {
    if (error.empty()) error = std::move(reason);
    return false;
  }

  // The field that a value starting inside the record fills, kUnknown for
  // the value of an unknown key, or an error.
  std::optional<size_t> next_field() {
    if (!record_is_array_) return std::exchange(member_, kUnknown);
    if (index_ >= kKeys.size()) {
      fail("expected a settings array of at most 4 values");
      return std::nullopt;
    }
    return index_++;
  }

  bool take(size_t field, const Json& value) {
    auto read = read_field(record, field, value);
    return read ? true : fail(read.error());
  }

  bool scalar(const Json& value) {
    if (skipping_ > 0) return true;
    if (depth_ == 0) return fail("expected a settings object");
    if (depth_ == 2) {
      if (!value.is_null()) return fail(field_error(enum_field_));
      enum_value_[enum_key_] = nullptr;
      return true;
    }
    const auto field = next_field();
    if (!field) return false;
    return *field == kUnknown || take(*field, value);
  }

  bool open(bool object) {
    if (skipping_ > 0) {
      ++skipping_;
      return true;
    }
    if (depth_ == 0) {
      depth_ = 1;
      record_is_array_ = !object;
      return true;
    }
    if (depth_ == 2) return fail(field_error(enum_field_));
    const auto field = next_field();
    if (!field) return false;
    if (*field == kUnknown) {
      skipping_ = 1;
      return true;
    }
    if (!object) return fail(field_error(*field));  // no field takes an array
    depth_ = 2;
    enum_field_ = *field;
    enum_value_ = Json::object();
    return true;
  }

  bool close() {
    if (skipping_ > 0) {
      --skipping_;
      return true;
    }
    if (depth_ == 2) {
      depth_ = 1;
      return take(enum_field_, enum_value_);
    }
    depth_ = 0;
    return true;
  }

  int depth_ = 0;        // 0 outside the record, 1 in it, 2 in an enumeration's object
  size_t skipping_ = 0;  // containers open inside a skipped value
  bool record_is_array_ = false;
  size_t index_ = 0;            // the next element, in an array record
  size_t member_ = kUnknown;    // the field of the key just read, in an object record
  std::array<bool, 4> seen_{};  // the known keys given so far
  size_t enum_field_ = 0;       // the field whose enumeration object is being read
  Json enum_value_;
  std::string enum_key_;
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
  RecordReader reader;
  if (auto scanned = shell::scan_stored(text, reader); !scanned)
    return std::unexpected(reader.error.empty() ? scanned.error() : reader.error);
  return reader.record;
}

}  // namespace tavro::settings
