#pragma once
// Carrying a Markdown document between disk and a page.
//
// A page's text always uses LF alone; the line ending a file is written with
// travels beside it as `eol` ("\r\n" or "\n"), and the native side converts
// when it writes. A read answers the file's text unchanged, CR LF included.
#include <expected>
#include <string>
#include <string_view>

#include "shell/json.h"
#include "shell/shell.h"

namespace tavro::documents {

struct FileContent {
  std::string text;
  bool writable = true;
  std::string eol;
  // The read first finished a save of the file that a kill had cut short.
  bool recovered = false;
};

// {"text", "writable", "eol"}, in that order, then "recovered": true when
// the read recovered the file.
Json file_content_json(FileContent content);

// The largest note read_file opens, in bytes: the largest that still opens
// within a few seconds and types acceptably in the program (see the README).
inline constexpr size_t kMaxNoteBytes = size_t{32} * 1024 * 1024;

// Why a note over kMaxNoteBytes is not opened, with its size:
// "too large (200 MB; Tavro opens notes up to 32 MB)".
std::string too_large_text(std::string_view path);

// Reads a document whole, after finishing an in-place save of it that a kill
// cut short (platform/save_journal.h; `recovered` says so). A file with a NUL in its first 8192
// bytes, or that is not valid UTF-8, comes back decoded lossily, read-only and with eol
// "\n". Otherwise the bytes as they are, writable as the file's permissions
// say, and eol "\r\n" when CR LF occurs anywhere. A file longer than
// kMaxNoteBytes is refused with too_large_text before any of it is read.
// Other errors are the system's error texts.
std::expected<FileContent, std::string> read_file(std::string_view path);

// The bytes a save writes: every CR LF of text turned into LF, then, when eol
// is exactly "\r\n", every LF into CR LF.
std::string text_for_disk(std::string_view text, std::string_view eol);

// Writes text with the line ending eol, unless the file already holds exactly
// those bytes, in which case it is left untouched. A save of it that a kill
// cut short is finished first, so that the comparison sees a whole text. Errors are the system's
// error texts.
std::expected<void, std::string> save_file(std::string_view path, std::string_view text,
                                           std::string_view eol);

// The answer of read_file: the content's JSON, or the error text.
void reply_file_content(const shell::Responder& responder,
                        std::expected<FileContent, std::string> result);

// The commands: read their arguments and answer the request.
void read_file_command(shell::AppHandle& app, shell::Request& request);
void save_file_command(shell::AppHandle& app, shell::Request& request);

}  // namespace tavro::documents
