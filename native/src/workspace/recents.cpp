/*
 * Converts the recent projects between JSON and RecentList, strict on reading. Text goes through
 * parse_recents, which runs DuplicateScan during the parse and hands the resulting value to
 * read_recents_value; a value that is already JSON starts there. Each element passes through
 * read_entry and then read_field, and the first error ends the whole read, so no partial list is
 * returned. Writing goes through recents_to_json, with recents_pretty adding the indentation.
 */
#include "workspace/recents.h"

#include <array>
#include <limits>
#include <utility>

#include "shell/json_scan.h"

namespace tavro::workspace {
namespace {

// The position of a key is its index in read_field, its place in an array entry and its slot in
// the seen flags, so the order here and the cases there must change together.
constexpr std::array<std::string_view, 5> kKeys = {"path", "name", "isFile", "fileCount",
                                                   "openedAt"};
constexpr size_t kFileCount = 3;

std::expected<void, std::string> read_field(RecentProject& out, size_t index, const Json& value) {
  switch (index) {
    case 0:
    case 1:
      if (!value.is_string())
        return std::unexpected(std::string(kKeys[index]) + ": expected a string");
      (index == 0 ? out.path : out.name) = value.get<std::string>();
      return {};
    case 2:
      if (!value.is_boolean()) return std::unexpected("isFile: expected true or false");
      out.is_file = value.get<bool>();
      return {};
    case kFileCount:
      if (value.is_null()) {
        out.file_count.reset();
        return {};
      }
      if (value.is_number_unsigned()) {
        out.file_count = value.get<std::uint64_t>();
        return {};
      }
      // A non-negative number may also be stored as signed, for instance when the value was built
      // from an int; 5 is then taken here, while -1 falls through to the error.
      if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
        out.file_count = static_cast<std::uint64_t>(value.get<std::int64_t>());
        return {};
      }
      return std::unexpected("fileCount: expected null or an unsigned 64-bit integer");
    default:
      // An unsigned value above the signed maximum must be refused before the cast, which would
      // make it negative.
      if (value.is_number_unsigned() &&
          value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
        out.opened_at = static_cast<std::int64_t>(value.get<std::uint64_t>());
        return {};
      }
      // is_number_integer is true for unsigned values as well, so they are excluded here;
      // otherwise one too large for the check above would slip in wrapped.
      if (value.is_number_integer() && !value.is_number_unsigned()) {
        out.opened_at = value.get<std::int64_t>();
        return {};
      }
      return std::unexpected("openedAt: expected a signed 64-bit integer");
  }
}

std::expected<RecentProject, std::string> read_entry(const Json& value) {
  RecentProject out;
  if (value.is_array()) {
    // The array form has no optional places: an entry without a count still needs null in the
    // fourth.
    if (value.size() != kKeys.size()) return std::unexpected("expected an entry array of 5 values");
    for (size_t i = 0; i < kKeys.size(); ++i) {
      auto ok = read_field(out, i, value[i]);
      if (!ok) return std::unexpected(ok.error());
    }
    return out;
  }
  if (!value.is_object()) return std::unexpected("expected an entry object");
  std::array<bool, kKeys.size()> seen{};
  for (const auto& [key, member] : value.items()) {
    size_t index = 0;
    while (index < kKeys.size() && kKeys[index] != key) ++index;
    if (index == kKeys.size()) continue;
    auto ok = read_field(out, index, member);
    if (!ok) return std::unexpected(ok.error());
    seen[index] = true;
  }
  // Only "fileCount" may be missing; file_count then stays empty, just as it does for null.
  for (size_t i = 0; i < kKeys.size(); ++i)
    if (!seen[i] && i != kFileCount) return std::unexpected("missing " + std::string(kKeys[i]));
  return out;
}

// Finds a known key given twice in one entry object. The JSON tree keeps
// only one of two equal keys, so this is seen in the text itself.
class DuplicateScan final : public shell::JsonScan {
 public:
  bool start_object(std::size_t) override { return open(true); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& key) override {
    // Depth 1 is the list and depth 2 an entry, so a "path" inside some nested object, at depth 3,
    // is not taken for a repeat.
    if (depth_ != 2 || !in_entry_) return true;
    for (size_t i = 0; i < kKeys.size(); ++i) {
      if (kKeys[i] != key) continue;
      if (seen_[i]) found = true;
      seen_[i] = true;
    }
    return true;
  }

 private:
  // Entries are the objects directly inside the top-level array.
  bool open(bool object) {
    ++depth_;
    if (depth_ == 1) top_is_array_ = !object;
    if (depth_ == 2) {
      in_entry_ = object && top_is_array_;
      // Cleared for each new element, so two entries may both have a "path". Containers nested
      // deeper leave the flags alone, and keys following them are still checked against the
      // earlier ones.
      seen_ = {};
    }
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }

  int depth_ = 0;
  bool top_is_array_ = false;
  bool in_entry_ = false;
  std::array<bool, kKeys.size()> seen_{};
};

}  // namespace

std::expected<RecentList, std::string> read_recents_value(const Json& value) {
  if (!value.is_array()) return std::unexpected("expected a list of recent projects");
  RecentList list;
  list.reserve(value.size());
  for (const Json& element : value) {
    auto entry = read_entry(element);
    if (!entry) return std::unexpected(entry.error());
    list.push_back(std::move(*entry));
  }
  return list;
}

std::expected<RecentList, std::string> parse_recents(std::string_view text) {
  DuplicateScan scan;
  const auto value = shell::parse_scanned(text, scan);
  if (!value) return std::unexpected(value.error());
  return read_recents_value(*value);
}

Json recents_to_json(const RecentList& list) {
  Json out = Json::array();
  for (const RecentProject& entry : list) {
    Json object = Json::object();
    object["path"] = entry.path;
    object["name"] = entry.name;
    object["isFile"] = entry.is_file;
    // An absent key reads back as no count, so a list survives being written and read again.
    if (entry.file_count) object["fileCount"] = *entry.file_count;
    object["openedAt"] = entry.opened_at;
    out.push_back(std::move(object));
  }
  return out;
}

std::string recents_pretty(const RecentList& list) {
  // With the replace handler, invalid UTF-8 in a path or name is written as U+FFFD where the
  // default would throw; other non-ASCII text stays unescaped.
  return recents_to_json(list).dump(2, ' ', false, Json::error_handler_t::replace);
}

}  // namespace tavro::workspace
