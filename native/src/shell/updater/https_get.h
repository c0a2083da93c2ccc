#pragma once
// One HTTPS GET with libcurl: HTTPS only, for the address and every
// redirect, checked against the system's trust store; time limits on the
// connection and on a stalled transfer; the body capped in size and grown
// only from what actually arrives, never from the announced length.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace tavro::shell::updater {

struct HttpsGet {
  std::string url;
  std::string accept;           // the Accept header; empty for none
  std::uint64_t max_bytes = 0;  // a larger body fails the transfer
  std::string ca_file;          // trusted certificates instead of the system's; tests only
  // Each chunk as it arrives, with the announced size.
  std::function<void(std::uint64_t length, std::optional<std::uint64_t> total)> on_chunk;
};

struct HttpsAnswer {
  long status = 0;
  std::string body;
};

std::expected<HttpsAnswer, std::string> https_get(const HttpsGet& request);

// "Content-Length" read as an unsigned 64-bit decimal number ('+' allowed);
// none when missing or not such a number.
std::optional<std::uint64_t> read_content_length(std::string_view value);

// The standard reason phrase of a status code, or "<unknown status code>".
std::string_view reason_phrase(long status);

}  // namespace tavro::shell::updater
