#pragma once
// A pass over JSON text that sees each key and value as the reader meets
// it, for what a parsed tree no longer shows (of two equal keys, the tree
// keeps one). Every value is accepted unless a subclass says otherwise; a
// syntax error ends the pass.
#include <expected>
#include <string>
#include <string_view>

#include "shell/json.h"

namespace tavro::shell {

class JsonScan : public nlohmann::json_sax<Json> {
 public:
  bool found = false;  // set by a subclass when it sees a key given twice

  bool null() override { return scalar(); }
  bool boolean(bool) override { return scalar(); }
  bool number_integer(number_integer_t) override { return scalar(); }
  bool number_unsigned(number_unsigned_t) override { return scalar(); }
  bool number_float(number_float_t, const string_t&) override { return scalar(); }
  bool string(string_t&) override { return scalar(); }
  bool binary(binary_t&) override { return scalar(); }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 protected:
  // Any value that is neither an object nor an array.
  virtual bool scalar() { return true; }
};

// Passes the one JSON value of a stored file through `sax`, refusing what the
// JSON reader would let by: a byte-order mark (skipped silently) and a NUL
// byte (taken for the end of the text, so that anything after it went
// unread; no JSON text holds one). "not one JSON value" when the text is not
// exactly one value with blanks around it, or `sax` stopped the pass.
std::expected<void, std::string> scan_stored(std::string_view text, nlohmann::json_sax<Json>& sax);

// The one JSON value of a stored file, with nothing around it but blanks
// (space, tab, line feed, carriage return; a byte-order mark is refused),
// passed through `scan` first: refused with "a key given twice" when the
// scan found what it looks for.
std::expected<Json, std::string> parse_scanned(std::string_view text, JsonScan& scan);

}  // namespace tavro::shell
