/*
 * Performs one blocking HTTPS GET through libcurl and returns the status and body, or an error
 * text when the transfer itself fails. A Transfer on the caller's stack ties the pieces together:
 * libcurl hands it to the header callback, which records the announced size, and to the body
 * callback, which collects bytes and reports progress with that size. A response outside 2xx still
 * counts as an answer, with its body left empty, so callers must look at the status. The number
 * parser and the phrase table keep no state.
 */
#include "shell/updater/https_get.h"

#include <curl/curl.h>

#include <mutex>
#include <string_view>

namespace tavro::shell::updater {
namespace {

constexpr long kConnectSeconds = 15;
constexpr long kStallSeconds = 30;  // slower than 1 byte/s for this long fails

struct Transfer {
  const HttpsGet* request;
  HttpsAnswer answer;
  std::optional<std::uint64_t> total;
  bool total_read = false;
  bool too_large = false;
  CURL* curl;
};

// libcurl passes one header line per call, line ending included, and ends the transfer if the
// return value differs from the byte count it gave.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  constexpr std::string_view kName = "content-length:";
  if (line.size() > kName.size()) {
    bool match = true;
    for (std::size_t i = 0; i < kName.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(line[i])) != kName[i]) match = false;
    if (match) {
      // The line ending goes first so that the blanks before it can be reached: " 42 \r\n" becomes
      // "42". A header with no value ends up empty and reads as no size.
      std::string_view value = line.substr(kName.size());
      while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
        value.remove_suffix(1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
      t.total = read_content_length(value);
    }
  }
  // A new response (after a redirect) starts its headers again.
  if (line.starts_with("HTTP/")) t.total.reset();
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  long status = 0;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) return length;  // the status decides; the body is not kept
  // Tested before appending, so the kept body never exceeds max_bytes, and the chunk that would
  // cross it is neither stored nor reported. With the default of 0, the first non-empty chunk of a
  // 2xx body fails.
  if (t.answer.body.size() + length > t.request->max_bytes) {
    t.too_large = true;
    return CURL_WRITEFUNC_ERROR;
  }
  t.answer.body.append(data, length);
  if (t.request->on_chunk) t.request->on_chunk(length, t.total);
  return length;
}

}  // namespace

std::optional<std::uint64_t> read_content_length(std::string_view value) {
  for (char c : value)
    if (!(c == '\t' || (c >= 0x20 && c <= 0x7E))) return std::nullopt;
  // One sign is dropped: "+42" gives 42, while "+" and "++4" give none.
  if (value.starts_with('+')) value.remove_prefix(1);
  if (value.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, so n cannot wrap. With n at 1844674407370955161, a digit of 5
    // passes and yields exactly UINT64_MAX; a digit of 6 gives none.
    if (n > (UINT64_MAX - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  return n;
}

// The views point at string literals and stay valid for the whole run.
std::string_view reason_phrase(long status) {
  switch (status) {
    case 300:
      return "Multiple Choices";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 402:
      return "Payment Required";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 406:
      return "Not Acceptable";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 410:
      return "Gone";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      return "<unknown status code>";
  }
}

std::expected<HttpsAnswer, std::string> https_get(const HttpsGet& request) {
  static std::once_flag init;
  std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = curl_easy_init();
  if (!curl) return std::unexpected(std::string("could not start a transfer"));
  Transfer t{&request, {}, std::nullopt, false, false, curl};
  curl_slist* headers = nullptr;
  if (!request.accept.empty())
    headers = curl_slist_append(headers, ("Accept: " + request.accept).c_str());
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  // A sixth redirect fails the transfer.
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!request.ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, request.ca_file.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  // Keeps libcurl from using signals for its timeouts, which matters when transfers run on several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  const CURLcode code = curl_easy_perform(curl);
  // Must come before the cleanup, which destroys the handle; the header list likewise has to
  // outlive the transfer.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &t.answer.status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  // Comes before the general check because the aborted write also sets code, and its generic text
  // would hide the real reason.
  if (t.too_large) return std::unexpected(std::string("The update package is larger than allowed"));
  if (code != CURLE_OK) return std::unexpected(std::string(curl_easy_strerror(code)));
  return std::move(t.answer);
}

}  // namespace tavro::shell::updater
