#include "documents/documents.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/file_io.h"
#include "platform/os_error.h"
#include "platform/save_journal.h"
#include "platform/utf8.h"
#include "shell/args.h"

namespace tavro::documents {
using platform::utf8_lossy;
using shell::read_arg;
using shell::read_text_arg;

namespace {

constexpr size_t kBinaryTestBytes = 8192;

bool looks_binary(std::string_view bytes) {
  const size_t n = std::min(bytes.size(), kBinaryTestBytes);
  return std::memchr(bytes.data(), '\0', n) != nullptr;
}

}  // namespace

// Takes the content, so a large text is moved into the answer, not copied.
Json file_content_json(FileContent content) {
  Json out = Json::object();
  // Room for every key first: growing the object would copy the text.
  out.get_ref<Json::object_t&>().reserve(4);
  out["text"] = std::move(content.text);
  out["writable"] = content.writable;
  out["eol"] = content.eol;
  if (content.recovered) out["recovered"] = true;
  return out;
}

std::string too_large_text(std::string_view path) {
  constexpr uintmax_t kMB = 1024 * 1024;
  uintmax_t size = 0;
  struct stat st;
  if (::stat(std::string(path).c_str(), &st) == 0) size = static_cast<uintmax_t>(st.st_size);
  // Rounded up, so that a note over the limit never reads as within it.
  return "too large (" + std::to_string((size + kMB - 1) / kMB) + " MB; Tavro opens notes up to " +
         std::to_string(kMaxNoteBytes / kMB) + " MB)";
}

std::expected<FileContent, std::string> read_file(std::string_view path) {
  const bool recovered = platform::finish_interrupted_overwrite(path);
  // The size is checked on the open file before anything of it is read.
  auto bytes = platform::read_regular_file(path, kMaxNoteBytes);
  if (!bytes && bytes.error() == EFBIG) return std::unexpected(too_large_text(path));
  if (!bytes) return std::unexpected(platform::os_error_text(bytes.error()));
  FileContent content;
  content.recovered = recovered;
  content.writable = platform::may_write(path);
  const platform::TextFacts facts =
      looks_binary(*bytes) ? platform::TextFacts{false, false} : platform::scan_text(*bytes);
  if (!facts.valid_utf8) {
    content.text = utf8_lossy(*bytes);
    content.writable = false;
    content.eol = "\n";
  } else {
    content.eol = facts.has_crlf ? "\r\n" : "\n";
    content.text = std::move(*bytes);
  }
  return content;
}

// Every CR LF becomes LF, then every LF becomes the line ending when that is
// exactly CR LF; done in one pass, a line at a time.
std::string text_for_disk(std::string_view text, std::string_view eol) {
  const std::string_view line_end = eol == "\r\n" ? "\r\n" : "\n";
  std::string out;
  out.reserve(text.size() + (line_end.size() > 1 ? text.size() / 16 : 0));
  size_t pos = 0;
  while (pos < text.size()) {
    const void* found = std::memchr(text.data() + pos, '\n', text.size() - pos);
    if (!found) break;
    const size_t lf = static_cast<size_t>(static_cast<const char*>(found) - text.data());
    size_t end = lf;
    if (end > pos && text[end - 1] == '\r') --end;  // the CR of a CR LF
    out.append(text.substr(pos, end - pos)).append(line_end);
    pos = lf + 1;
  }
  out.append(text.substr(pos));
  return out;
}

namespace {

// Whether text_for_disk may change the text: LF becomes CR LF, or a CR LF
// becomes LF (a text without CR holds none).
bool changes_on_disk(std::string_view text, std::string_view eol) {
  if (eol == "\r\n") return text.find('\n') != std::string_view::npos;
  return text.find('\r') != std::string_view::npos;
}

}  // namespace

std::expected<void, std::string> save_file(std::string_view path, std::string_view text,
                                           std::string_view eol) {
  // A text whose line endings stay as they are is written without a copy.
  const bool convert = changes_on_disk(text, eol);
  const std::string converted = convert ? text_for_disk(text, eol) : std::string();
  const std::string_view bytes = convert ? std::string_view(converted) : text;
  platform::finish_interrupted_overwrite(path);
  // Writing the same bytes again would only wake the change watchers.
  if (platform::file_holds(path, bytes)) {
    platform::remove_leftovers_of_killed_saves(path);
    return {};
  }
  if (auto written = platform::write_file(path, bytes); !written)
    return std::unexpected(platform::os_error_text(written.error()));
  return {};
}

void reply_file_content(const shell::Responder& responder,
                        std::expected<FileContent, std::string> result) {
  if (!result) return responder.reject(result.error());
  responder.resolve(file_content_json(std::move(*result)));
}

namespace {

// Reads run on the task pool and saves on the main thread: one at a time,
// so that a read never sees a save's in-place overwrite half done.
std::mutex& document_io() {
  static std::mutex lock;
  return lock;
}

}  // namespace

void read_file_command(shell::AppHandle&, shell::Request& request) {
  const auto path = shell::read_path_arg(request.args, request.command, "path");
  if (!path) return request.responder.reject(path.error());
  auto content = [&] {
    std::lock_guard lock(document_io());
    return read_file(*path);
  }();
  reply_file_content(request.responder, std::move(content));
}

void save_file_command(shell::AppHandle&, shell::Request& request) {
  const auto& args = request.args;
  const auto path = shell::read_path_arg(args, request.command, "path");
  if (!path) return request.responder.reject(path.error());
  const auto text = read_text_arg(args, request.command, "text");
  if (!text) return request.responder.reject(text.error());
  const auto eol = read_arg<std::string>(args, request.command, "eol");
  if (!eol) return request.responder.reject(eol.error());
  const auto saved = [&] {
    std::lock_guard lock(document_io());
    return save_file(*path, *text, *eol);
  }();
  if (!saved) return request.responder.reject(saved.error());
  request.responder.resolve(nullptr);
}

}  // namespace tavro::documents
