// Reading and saving documents on real temporary folders.
#include "documents/documents.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/child.h"
#include "support/kill_at_cut.h"
#include "support/ordinary_user.h"
#include "support/temp_dir.h"

namespace tavro::documents {
namespace {

namespace fs = std::filesystem;
using tavro::testing::TempDir;

using tavro::testing::bytes_of;
using tavro::testing::entries;
using tavro::testing::hand_over;
using tavro::testing::kNoOrdinaryUser;
using tavro::testing::ordinary_user;
using tavro::testing::put;
using tavro::testing::run_as;

// The size in the message is rounded up to whole MB. One byte over the limit gives (33554433 +
// 1048575) / 1048576 = 33, where rounding down would show a refused note as 32 MB, the very size
// that is allowed.
TEST(ReadFile, RefusesANoteOverTheLimitWithItsSize) {
  TempDir dir;
  struct Case {
    uintmax_t size;
    const char* error;
  };
  const Case cases[] = {
      {kMaxNoteBytes + 1, "too large (33 MB; Tavro opens notes up to 32 MB)"},
      {uintmax_t{200} * 1024 * 1024, "too large (200 MB; Tavro opens notes up to 32 MB)"},
  };
  for (const auto& c : cases) {
    // Sparse: the file takes no room on disk, and a read of it would fill memory.
    const auto path = dir.path() / "big.md";
    // The temporary stream closes the file at the end of this statement, before resize_file
    // stretches it. Opening it again for the second case cuts it back to these few bytes.
    std::ofstream(path) << "# big\n";
    fs::resize_file(path, c.size);
    const auto content = read_file(path.string());
    ASSERT_FALSE(content.has_value());
    EXPECT_EQ(content.error(), c.error);
  }
}

TEST(ReadFile, Fixtures) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
    bool writable;
    const char* eol;
  };
  // These place a NUL on either side of the limit of the binary test, which looks at indexes 0 to
  // 8191. After a8191 the NUL is the last byte looked at, so the file is binary; after a8192 it is
  // one byte too far, and the text stays writable with its CR LF recognised.
  const std::string a8191(8191, 'a'), a8192(8192, 'a');
  // The s suffix keeps the bytes after a NUL, which a plain literal turned into a string would
  // lose. In the last case C3 begins a sequence that "(" breaks off, giving one U+FFFD, while F0
  // 80 80 and ED A0 80 give three each, because their second byte can't follow the first.
  const Case cases[] = {
      {"empty", "", "", true, "\n"},
      {"crlf only on the last line", "a\nb\r\n", "a\nb\r\n", true, "\r\n"},
      {"lone cr", "a\rb\nc", "a\rb\nc", true, "\n"},
      {"utf-8 text", "\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x8E\x89\n",
       "\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x8E\x89\n", true, "\n"},
      {"nul at 8191", a8191 + "\0\r\n"s, a8191 + "\0\r\n"s, false, "\n"},
      {"nul at 8192", a8192 + "\0\r\n"s, a8192 + "\0\r\n"s, true, "\r\n"},
      {"utf-16 with bom", "\xFF\xFEh\0i\0\r\0\n\0"s, "\xEF\xBF\xBD\xEF\xBF\xBDh\0i\0\r\0\n\0"s,
       false, "\n"},
      {"utf-8 bom kept", "\xEF\xBB\xBF# t\r\n", "\xEF\xBB\xBF# t\r\n", true, "\r\n"},
      {"invalid sequences", "a\xC3( \xF0\x80\x80 \xED\xA0\x80\r\n",
       "a\xEF\xBF\xBD( \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD "
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\r\n",
       false, "\n"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir / "note.md";
    put(path, c.bytes);
    auto content = read_file(path.string());
    ASSERT_TRUE(content.has_value()) << content.error();
    EXPECT_EQ(content->text, c.text);
    EXPECT_EQ(content->writable, c.writable);
    EXPECT_EQ(content->eol, c.eol);
  }
}

TEST(ReadFile, AnswersCompactJsonInKeyOrder) {
  // recovered keeps its default of false, so the JSON must leave that key out altogether.
  const FileContent content{"a\"\n", false, "\r\n"};
  EXPECT_EQ(file_content_json(content).dump(), R"({"text":"a\"\n","writable":false,"eol":"\r\n"})");
}

TEST(ReadFile, FinishesASaveAKillCutShortAndSaysSoOnce) {
  TempDir dir;
  const fs::path note = dir / "note.md";
  const std::string old_text(5000, 'o'), new_text = "# New\r\nwhole\r\n";
  put(note, old_text);
  fs::create_hard_link(note, dir / "link.md");  // saved in place
  const auto child = tavro::testing::in_child([&](int) {
    if (tavro::testing::kill_at_next_cut()) (void)save_file(note.string(), new_text, "\r\n");
  });
  // The child has to die of the signal in the middle of the save; an ordinary exit would mean that
  // no cut was reached.
  ASSERT_EQ(child.status, 128 + SIGSYS);
  // If the note already held the whole new text, the read below would have nothing to finish and
  // would prove nothing.
  ASSERT_NE(bytes_of(note), new_text);

  auto first = read_file(note.string());
  ASSERT_TRUE(first.has_value()) << first.error();
  EXPECT_EQ(file_content_json(*first).dump(),
            R"({"text":"# New\r\nwhole\r\n","writable":true,"eol":"\r\n","recovered":true})");
  // The first read completed the save, so this one finds an ordinary file and must not report a
  // recovery again.
  const auto second = read_file(note.string());
  ASSERT_TRUE(second.has_value());
  EXPECT_FALSE(second->recovered);
  // The second name shows the new text only if the recovery wrote into the shared file instead of
  // putting another in its place.
  EXPECT_EQ(bytes_of(dir / "link.md"), new_text);
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"link.md", "note.md"}));
}

TEST(ReadFile, FileWithoutWritePermissionIsReadOnly) {
  TempDir dir;
  const auto path = dir / "ro.md";
  put(path, "x\r\ny");
  // No write bit is left for anyone. The test is not skipped for root, so the answer must be
  // read-only even for a user whom the system would let write.
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
  auto content = read_file(path.string());
  ASSERT_TRUE(content.has_value());
  EXPECT_FALSE(content->writable);
  EXPECT_EQ(content->text, "x\r\ny");
  EXPECT_EQ(content->eol, "\r\n");
}

// The mode here does hold write bits, so looking for just any of them would answer writable. The
// system judges the owner by the owner bits alone, even where group and others are allowed more.
TEST(ReadFile, FileThisUserMayNotWriteIsReadOnly) {
  const auto user = ordinary_user();
  if (!user) GTEST_SKIP() << kNoOrdinaryUser;
  TempDir dir;
  const auto path = dir / "theirs.md";
  put(path, "x");
  hand_over(dir.path(), *user);
  // Write permission for the group and others only: the owner may not write.
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_write | fs::perms::others_write);
  run_as(*user, [&] {
    auto content = read_file(path.string());
    ASSERT_TRUE(content.has_value()) << content.error();
    EXPECT_FALSE(content->writable);
  });
}

TEST(ReadFile, RefusesWhatCannotBeReadAtOnce) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  put(dir / "file.md", "x");
  // Nobody writes to this pipe, so a plain blocking open for reading would hang the test instead
  // of failing it.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sock_path = (dir / "sock").string();
  // Strictly less, to leave room for the terminating NUL that strcpy writes.
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, sock_path.c_str());
  // Binding is what creates the socket's entry in the folder.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  struct Case {
    std::string path;
    const char* error;
  };
  // /dev/zero never ends, so it must be refused by its kind and not by reading up to the limit.
  // The last path has a NUL inside: passed on as a C string it would end there and open file.md,
  // so it has to be refused as a whole.
  const Case cases[] = {
      {(dir / "missing.md").string(), "No such file or directory (os error 2)"},
      {(dir / "folder").string(), "Is a directory (os error 21)"},
      {(dir / "pipe").string(), "Invalid argument (os error 22)"},
      {(dir / "sock").string(), "Invalid argument (os error 22)"},
      {"/dev/zero", "Invalid argument (os error 22)"},
      {(dir / "file.md").string() + "/x", "Not a directory (os error 20)"},
      {(dir / "file.md").string() + std::string(1, '\0') + "x", "Invalid argument (os error 22)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto content = read_file(c.path);
    ASSERT_FALSE(content.has_value());
    EXPECT_EQ(content.error(), c.error);
  }
  ::close(sock);
}

TEST(ReadFile, UnreadableFileAnswersPermissionDenied) {
  // Root may read a file whatever its mode, so the refusal can only be seen as an ordinary user.
  const auto user = ordinary_user();
  if (!user) GTEST_SKIP() << kNoOrdinaryUser;
  TempDir dir;
  const auto path = dir / "secret.md";
  put(path, "x");
  hand_over(dir.path(), *user);
  fs::permissions(path, fs::perms::none);
  run_as(*user, [&] {
    auto content = read_file(path.string());
    ASSERT_FALSE(content.has_value());
    EXPECT_EQ(content.error(), "Permission denied (os error 13)");
  });
}

TEST(SaveFile, ConvertsLineEndings) {
  struct Case {
    std::string text;
    std::string eol;
    std::string written;
  };
  // Only the CR directly before an LF belongs to the line ending. In "\r\r\n" the LF is at 2 and
  // the text kept ends at 1, so the first CR survives and the chosen ending follows it. An eol
  // other than exactly "\r\n", even an empty one, writes LF.
  const Case cases[] = {
      {"a\r\nb\nc", "\r\n", "a\r\nb\r\nc"},
      {"a\r\nb\nc", "\n", "a\nb\nc"},
      {"a\rb\n", "\r\n", "a\rb\r\n"},
      {"\r\r\n", "\n", "\r\n"},
      {"\r\r\n", "\r\n", "\r\r\n"},
      {"x\n", "", "x\n"},
      {"x\n", "\r", "x\n"},
      {"x\n", "\n\r", "x\n"},
      {"", "\r\n", ""},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text) + " eol " + ::testing::PrintToString(c.eol));
    const auto path = dir / "note.md";
    // The old content differs from every expected result, so no case can pass because the save was
    // skipped as unchanged.
    put(path, "old");
    ASSERT_TRUE(save_file(path.string(), c.text, c.eol).has_value());
    EXPECT_EQ(bytes_of(path), c.written);
  }
}

TEST(SaveFile, SameBytesAreNotWrittenAgain) {
  TempDir dir;
  const auto path = dir / "note.md";
  put(path, "a\r\nb\r\n");
  // A time far in the past makes a rewrite visible even when the whole test runs within one
  // second.
  const timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old_times, 0), 0);
  struct stat before;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);

  // The text differs from the file until its line endings are converted, so the comparison must
  // use the converted bytes.
  ASSERT_TRUE(save_file(path.string(), "a\nb\n", "\r\n").has_value());
  struct stat after;
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  // Replacing the file by a renamed copy would give another inode, even if the time had been
  // carried over.
  EXPECT_EQ(after.st_ino, before.st_ino);

  // The counterpart: a real change must move the time, or the checks above would hold for a save
  // that never writes.
  ASSERT_TRUE(save_file(path.string(), "a\nc\n", "\r\n").has_value());
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_NE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(bytes_of(path), "a\r\nc\r\n");
}

TEST(SaveFile, SameBytesStillRemoveWhatAKilledSaveLeft) {
  TempDir dir;
  put(dir / "note.md", "a\n");
  // A name of the form that a killed save leaves behind. The note already holds the text to be
  // saved, so the clean-up has to happen on the path that writes nothing.
  put(dir / ".note.md.0123456789abcdef~", "a\n");
  ASSERT_TRUE(save_file((dir / "note.md").string(), "a\n", "\n").has_value());
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"note.md"});
}

TEST(SaveFile, RoundTripOfACrLfFileKeepsEveryByte) {
  TempDir dir;
  // Covers a byte order mark, an empty line, a character of two bytes and a last line without an
  // ending.
  const std::string original = "\xEF\xBB\xBF# Title\r\n\r\nline \xC3\xA9\r\nlast";
  put(dir / "a.md", original);
  auto content = read_file((dir / "a.md").string());
  ASSERT_TRUE(content.has_value());
  // The page keeps LF alone.
  std::string page_text;
  // At the last index, i + 1 reads the terminating NUL, which std::string allows.
  for (size_t i = 0; i < content->text.size(); ++i)
    if (!(content->text[i] == '\r' && content->text[i + 1] == '\n')) page_text += content->text[i];
  // Saved under a new name, so that the bytes are really written and not skipped as equal to the
  // original.
  ASSERT_TRUE(save_file((dir / "b.md").string(), page_text, content->eol).has_value());
  EXPECT_EQ(bytes_of(dir / "b.md"), original);
}

TEST(SaveFile, MissingFolderIsAnErrorAndNothingIsCreated) {
  TempDir dir;
  auto saved = save_file((dir / "missing" / "note.md").string(), "x", "\n");
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error(), "No such file or directory (os error 2)");
  EXPECT_TRUE(entries(dir.path()).empty());
}

TEST(SaveFile, RefusesFoldersAndPipesWithoutBlocking) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  // Opening a pipe for writing also blocks while it has no reader, so the save must refuse it
  // without waiting.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  auto folder = save_file((dir / "folder").string(), "x", "\n");
  ASSERT_FALSE(folder.has_value());
  EXPECT_EQ(folder.error(), "Is a directory (os error 21)");
  auto pipe = save_file((dir / "pipe").string(), "x", "\n");
  ASSERT_FALSE(pipe.has_value());
  EXPECT_EQ(pipe.error(), "Invalid argument (os error 22)");
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"folder", "pipe"}));
}

TEST(SaveFile, NewFileGetsTheUsualModeAndNoTemporaryIsLeft) {
  TempDir dir;
  ASSERT_TRUE(save_file((dir / "new.md").string(), "hello", "\n").has_value());
  EXPECT_EQ(bytes_of(dir / "new.md"), "hello");
  // The mode a plain create under the same umask gives.
  put(dir / "plain", "");
  EXPECT_EQ(fs::status(dir / "new.md").permissions(), fs::status(dir / "plain").permissions());
  EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"new.md", "plain"}));
}

TEST(SaveFile, KeepsTheModeOfTheFile) {
  TempDir dir;
  const auto path = dir / "note.md";
  put(path, "old");
  // Mode 0640, which the usual umask of 022 would not give a new file, so a save that replaces the
  // note must carry the mode over.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(save_file(path.string(), "new", "\n").has_value());
  EXPECT_EQ(bytes_of(path), "new");
  EXPECT_EQ(fs::status(path).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(SaveFile, ALinkStaysALink) {
  TempDir dir;
  fs::create_directory(dir / "real");
  fs::create_directory(dir / "links");
  put(dir / "real" / "note.md", "old");
  // The target is relative to the folder links, not to the working directory, so the save has to
  // resolve it from where the link stands.
  fs::create_symlink("../real/note.md", dir / "links" / "note.md");

  ASSERT_TRUE(save_file((dir / "links" / "note.md").string(), "new", "\n").has_value());
  EXPECT_TRUE(fs::is_symlink(dir / "links" / "note.md"));
  EXPECT_EQ(fs::read_symlink(dir / "links" / "note.md"), "../real/note.md");
  EXPECT_EQ(bytes_of(dir / "real" / "note.md"), "new");
  EXPECT_EQ(entries(dir / "links"), std::vector<std::string>{"note.md"});
  // Both folders are checked, since a temporary could be left beside the link or beside the real
  // file.
  EXPECT_EQ(entries(dir / "real"), std::vector<std::string>{"note.md"});
}

TEST(SaveFile, DanglingLinkCreatesItsTarget) {
  TempDir dir;
  fs::create_symlink("target.md", dir / "link.md");
  ASSERT_TRUE(save_file((dir / "link.md").string(), "x", "\n").has_value());
  EXPECT_TRUE(fs::is_symlink(dir / "link.md"));
  EXPECT_EQ(bytes_of(dir / "target.md"), "x");
}

// Renaming a new file over a.md would leave b.md with the old text and each name with a link count
// of 1, so a note with several names has to be overwritten in place.
TEST(SaveFile, HardLinksKeepSharingTheFile) {
  TempDir dir;
  put(dir / "a.md", "old");
  fs::create_hard_link(dir / "a.md", dir / "b.md");
  ASSERT_TRUE(save_file((dir / "a.md").string(), "new", "\n").has_value());
  EXPECT_EQ(bytes_of(dir / "b.md"), "new");
  EXPECT_EQ(fs::hard_link_count(dir / "a.md"), 2u);
}

TEST(SaveFile, FileThisUserMayNotWriteIsRefusedAndKept) {
  const auto user = ordinary_user();
  if (!user) GTEST_SKIP() << kNoOrdinaryUser;
  TempDir dir;
  put(dir / "note.md", "old");
  hand_over(dir.path(), *user);
  // Renaming a new file over the note needs write permission on the folder only, so the save must
  // respect the note's own mode to refuse this.
  fs::permissions(dir / "note.md", fs::perms::owner_read);
  run_as(*user, [&] {
    auto saved = save_file((dir / "note.md").string(), "new", "\n");
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error(), "Permission denied (os error 13)");
  });
  EXPECT_EQ(bytes_of(dir / "note.md"), "old");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"note.md"});
}

TEST(SaveFile, FolderThatTakesNoNewFileIsWrittenInPlace) {
  const auto user = ordinary_user();
  if (!user) GTEST_SKIP() << kNoOrdinaryUser;
  TempDir dir;
  fs::create_directory(dir / "locked");
  put(dir / "locked" / "note.md", "old");
  hand_over(dir.path(), *user);
  // Without write permission on the folder no temporary can be created in it, though the note
  // itself may still be written. The execute bit stays because reaching the note needs it.
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  run_as(*user, [&] {
    auto saved = save_file((dir / "locked" / "note.md").string(), "new", "\n");
    ASSERT_TRUE(saved.has_value()) << saved.error();
  });
  EXPECT_EQ(bytes_of(dir / "locked" / "note.md"), "new");
  EXPECT_EQ(entries(dir / "locked"), std::vector<std::string>{"note.md"});
}

// Makes every write past `bytes` fail with EFBIG for the life of the guard.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // By default SIGXFSZ ends the process; once it is ignored, the write returns EFBIG instead.
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the soft
    // one again without privileges.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t old_handler_;
};

TEST(SaveFile, FailedWriteKeepsTheOldBytesAndLeavesNoTemporary) {
  TempDir dir;
  const auto path = dir / "note.md";
  const std::string old_text = "the old note\n";
  put(path, old_text);
  std::expected<void, std::string> saved;
  {
    // The limit is the old note's 13 bytes, so 4096 bytes cannot be written whole to any file. The
    // inner block ends the guard before the checks, which then run under the normal limit.
    FileSizeLimit limit(old_text.size());
    saved = save_file(path.string(), std::string(4096, 'n'), "\n");
  }
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error(), "File too large (os error 27)");
  EXPECT_EQ(bytes_of(path), old_text);
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"note.md"});
}

}  // namespace
}  // namespace tavro::documents
