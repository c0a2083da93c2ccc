// An in-place save that a kill cuts short is finished by the next read or
// save from its journal; a journal that was itself cut short is never used.
#include "platform/save_journal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/side_files.h"
#include "support/child.h"
#include "support/kill_at_cut.h"
#include "support/temp_dir.h"

namespace tavro::platform {
namespace {

namespace fs = std::filesystem;
using tavro::testing::bytes_of;
using tavro::testing::entries;
using tavro::testing::in_child;
using tavro::testing::put;
using tavro::testing::TempDir;

const std::vector<std::string> kLinks = {"note.md", "other-link.md"};

// A note with a second hard link, so that a save overwrites it in place.
struct Note {
  TempDir dir;
  fs::path path = dir / "note.md";
  explicit Note(const std::string& bytes) {
    put(path, bytes);
    fs::create_hard_link(path, dir / "other-link.md");
  }
  std::vector<std::string> side_files() const {
    std::vector<std::string> out;
    for (const auto& name : entries(dir.path()))
      if (is_side_file_of(name, "note.md")) out.push_back(name);
    return out;
  }
};

// Saves in a child process that the kernel kills as the save cuts the note
// to its new length: the new text has been written over the old one, whose
// longer tail is still there, so the note is torn.
void save_killed_before_the_cut(const fs::path& note, const std::string& bytes) {
  const auto child = in_child([&](int) {
    if (!tavro::testing::kill_at_next_cut()) ::_exit(2);
    (void)write_file(note.string(), bytes);
  });
  ASSERT_EQ(child.status, 128 + SIGSYS) << "the save was not killed where expected";
}

const std::string kOld = std::string(3000, 'o') + "\n";
const std::string kNew = std::string(1000, 'n') + "\n";

TEST(SaveJournal, ReadFinishesAnOverwriteAKillCutShort) {
  Note note(kOld);
  save_killed_before_the_cut(note.path, kNew);
  ASSERT_EQ(bytes_of(note.path), kNew + kOld.substr(kNew.size())) << "expected a torn note";
  ASSERT_EQ(note.side_files().size(), 1u);

  // Tidying up after a save that wrote nothing keeps the journal.
  remove_leftovers_of_killed_saves(note.path.string());
  ASSERT_EQ(note.side_files().size(), 1u);

  EXPECT_TRUE(finish_interrupted_overwrite(note.path.string()));
  EXPECT_EQ(bytes_of(note.path), kNew);
  EXPECT_EQ(bytes_of(note.dir / "other-link.md"), kNew);
  EXPECT_EQ(entries(note.dir.path()), kLinks);
  EXPECT_FALSE(finish_interrupted_overwrite(note.path.string())) << "said twice";
}

TEST(SaveJournal, ReadThroughAnotherLinkFinishesItToo) {
  Note note(kOld);
  save_killed_before_the_cut(note.path, kNew);
  EXPECT_TRUE(finish_interrupted_overwrite((note.dir / "other-link.md").string()));
  EXPECT_EQ(bytes_of(note.path), kNew);
  EXPECT_EQ(entries(note.dir.path()), kLinks);
}

TEST(SaveJournal, SaveFinishesTheCutOverwriteBeforeWriting) {
  Note note(kOld);
  save_killed_before_the_cut(note.path, kNew);
  // The next save of another text, with no read in between: afterwards no
  // journal is left that a later read could take to undo it.
  ASSERT_TRUE(write_file(note.path.string(), "later").has_value());
  EXPECT_EQ(bytes_of(note.path), "later");
  EXPECT_EQ(entries(note.dir.path()), kLinks);
  EXPECT_FALSE(finish_interrupted_overwrite(note.path.string()));
  EXPECT_EQ(bytes_of(note.path), "later");
}

TEST(SaveJournal, JournalWhoseTextTheNoteHoldsIsOnlyRemoved) {
  Note note(kOld);
  save_killed_before_the_cut(note.path, kNew);
  put(note.path, kNew);  // as if the kill came after the overwrite was flushed
  EXPECT_FALSE(finish_interrupted_overwrite(note.path.string()));
  EXPECT_EQ(bytes_of(note.path), kNew);
  EXPECT_EQ(entries(note.dir.path()), kLinks);
}

TEST(SaveJournal, NoteWrittenSinceTheKillIsNotUndone) {
  Note note(kOld);
  save_killed_before_the_cut(note.path, kNew);
  // Another program writes the note in place after the kill.
  put(note.path, "written by hand since");
  EXPECT_FALSE(finish_interrupted_overwrite(note.path.string()));
  EXPECT_EQ(bytes_of(note.path), "written by hand since");
  EXPECT_EQ(entries(note.dir.path()), kLinks);
}

TEST(SaveJournal, JournalCutShortOrChangedIsLeftAlone) {
  // Each case: a real journal of the note, then cut or changed, beside the
  // note with its old bytes.
  const auto cases = [](const std::string& journal) {
    const size_t header = journal.size() - kNew.size();
    std::string flipped = journal;
    flipped[header + kNew.size() / 2] ^= 1;
    return std::vector<std::pair<const char*, std::string>>{
        {"empty", ""},
        {"part of the header", journal.substr(0, header / 2)},
        {"the header alone", journal.substr(0, header)},
        {"half the text", journal.substr(0, header + kNew.size() / 2)},
        {"one byte short", journal.substr(0, journal.size() - 1)},
        {"one byte changed", flipped},
        {"one byte more", journal + "n"},
    };
  };
  for (size_t i = 0;; ++i) {
    Note note(kOld);
    save_killed_before_the_cut(note.path, kNew);
    ASSERT_EQ(note.side_files().size(), 1u);
    const fs::path side = note.dir / note.side_files()[0];
    const auto all = cases(bytes_of(side));
    if (i == all.size()) break;
    SCOPED_TRACE(all[i].first);
    put(side, all[i].second);
    put(note.path, kOld);
    EXPECT_FALSE(finish_interrupted_overwrite(note.path.string()));
    EXPECT_EQ(bytes_of(note.path), kOld);
    EXPECT_TRUE(fs::exists(side));
  }
}

TEST(SaveJournal, JournalOfAnotherFileIsNotUsed) {
  Note made(kOld);
  save_killed_before_the_cut(made.path, kNew);
  const std::string name = made.side_files().at(0);
  // The same name beside another note of the same name: the journal names
  // its file by inode.
  Note other(kOld);
  put(other.dir / name, bytes_of(made.dir / name));
  EXPECT_FALSE(finish_interrupted_overwrite(other.path.string()));
  EXPECT_EQ(bytes_of(other.path), kOld);
}

}  // namespace
}  // namespace tavro::platform
