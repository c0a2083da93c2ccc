#pragma once
// Big answers to page calls reach the page in pieces. Handing a reply's
// text to the page runs on the main thread, which serves every window, and
// costs in proportion to its length (0.25 to 0.4 s for a 16 MB note on a
// loaded machine), so one big reply would stall the other windows for that
// long. An answer over kAnswerPieceBytes is kept here instead, cut into
// pieces of at most that many bytes; the reply carries only its token and
// the number of pieces, and the page asks for the pieces one call at a
// time, so the main thread is never held longer than one piece takes, and
// other windows' calls are answered in between.
//
// Not taken: a reply of bytes (an ArrayBuffer or a typed array arrives in
// the page as a plain object, not bytes), and the app scheme streaming the
// answer (its thousands of small buffers, allocated on the main thread and
// freed on the IPC thread, contend for the web engine's allocator lock: on
// two cores the main thread waited up to a second).
//
// A token is 32 random bytes in hex: unguessable, and good only for the web
// view whose call the kept answer answers. It names the kept text and
// nothing else, so no call can choose a file. The main thread only.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::shell {

// Answers up to this long go in the reply itself; longer ones go in pieces
// of at most this long.
inline constexpr std::size_t kAnswerPieceBytes = 256 * 1024;

// The call with which the page asks for the next piece of a kept answer
// ({"token": …}); its reply is the piece's text, or null.
inline constexpr std::string_view kAnswerPieceCommand = "shell:answer_piece";

// Where the pieces of the text end: each piece is at most `limit` bytes
// long and ends on a whole UTF-8 character (a reply's text must be valid
// UTF-8), and the last ends at the text's end. None for an empty text.
std::vector<std::size_t> piece_ends(std::string_view text, std::size_t limit);

class BulkAnswers {
 public:
  // Keeps the text for the owner (the calling web view), cut into pieces of
  // at most `limit` bytes, and answers its token.
  std::string put(const void* owner, std::string text, std::size_t limit = kAnswerPieceBytes);
  // The number of pieces under the token not yet taken (0 when none are).
  std::size_t pieces(std::string_view token) const;
  // Takes the token's next piece, when the token is kept and the owner is
  // the one it was kept for; a wrong owner leaves it. The last piece taken
  // forgets the token.
  std::optional<std::string> next(std::string_view token, const void* owner);
  // Forgets everything kept for the owner (its web view is going).
  void drop(const void* owner);
  std::size_t size() const { return kept_.size(); }

 private:
  struct Kept {
    const void* owner;
    std::string text;
    std::vector<std::size_t> ends;
    std::size_t taken = 0;  // pieces handed out so far
  };
  std::map<std::string, Kept, std::less<>> kept_;
};

// What the reply to a page call carries, given the answer's JSON envelope
// ({"ok":…}): the envelope itself when it is up to kAnswerPieceBytes long,
// else {"pieces":"<token>","count":<n>} with the envelope kept for the
// owner: the page asks for the n pieces, joins them and reads the envelope
// as it would have read the reply.
std::string reply_text(std::string envelope, BulkAnswers& bulk, const void* owner);

}  // namespace tavro::shell
