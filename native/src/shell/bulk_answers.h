#pragma once
// Big answers to page calls take another road than the script-message
// reply: handing a reply's text to the page runs on the main thread, which
// serves every window, and costs in proportion to its length (about 0.7 s
// for a 16 MB note on a loaded machine), so each big answer would stall the
// other windows. An answer over kBulkAnswerBytes is kept here instead under
// a one-time token, the reply carries only the token, and the page fetches
// the answer's text from the app scheme, which streams it to the web
// process a chunk at a time.
//
// A token is 32 random bytes in hex: unguessable, good for one fetch, and
// only by the web view whose call it answers. It names the kept text and
// nothing else, so no request can choose a file.
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::shell {

// Answers up to this long go in the reply itself.
inline constexpr std::size_t kBulkAnswerBytes = 64 * 1024;

// The path, under the app origin, at which the page fetches a token's answer.
inline constexpr std::string_view kBulkAnswerPath = "/.answer/";

class BulkAnswers {
 public:
  // Keeps the text for the owner (the calling web view) and answers its
  // token. Any thread.
  std::string put(const void* owner, std::string text);
  // Takes the token's text out, when the token is kept and the owner is the
  // one it was kept for. A token is taken once; a wrong owner leaves it.
  std::optional<std::string> take(std::string_view token, const void* owner);
  // Forgets everything kept for the owner (its web view is going).
  void drop(const void* owner);
  std::size_t size() const;

 private:
  struct Kept {
    const void* owner;
    std::string text;
  };
  mutable std::mutex lock_;
  std::map<std::string, Kept, std::less<>> kept_;
};

// What the reply to a page call carries, given the answer's JSON envelope
// ({"ok":…}): the envelope itself when it is up to kBulkAnswerBytes long,
// else {"bulk":"<token>"} with the envelope kept for the owner: the page
// fetches the envelope and reads it as it would have read the reply.
std::string reply_text(std::string envelope, BulkAnswers& bulk, const void* owner);

}  // namespace tavro::shell
