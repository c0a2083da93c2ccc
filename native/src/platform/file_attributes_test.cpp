// A save keeps what the file carries beside its bytes: its extended
// attributes and its access control list, on whichever road it writes.
#include "platform/file_attributes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "support/ordinary_user.h"
#include "support/temp_dir.h"

namespace tavro::platform {
namespace {

namespace fs = std::filesystem;
using tavro::testing::bytes_of;
using tavro::testing::entries;
using tavro::testing::hand_over;
using tavro::testing::kNoOrdinaryUser;
using tavro::testing::ordinary_user;
using tavro::testing::OrdinaryUser;
using tavro::testing::put;
using tavro::testing::run_as;
using tavro::testing::TempDir;

constexpr const char* kAcl = "system.posix_acl_access";

// An access control list in the binary form the kernel takes as the
// attribute's value: version 2, then (tag, permissions, id) entries in
// order of tag. It grants `user` read and write beside rw-r--r--.
std::string acl_granting(uid_t user) {
  std::string out;
  const auto add = [&out](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  };
  add(2, 4);
  const struct {
    uint16_t tag, perms;
    uint32_t id;
  } entries[] = {{0x01, 6, ~0u}, {0x02, 6, user}, {0x04, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 4, ~0u}};
  for (const auto& e : entries) {
    add(e.tag, 2);
    add(e.perms, 2);
    add(e.id, 4);
  }
  return out;
}

bool set_attribute(const fs::path& file, const std::string& name, const std::string& value) {
  return ::setxattr(file.c_str(), name.c_str(), value.data(), value.size(), 0) == 0;
}

// The attribute's value, or "<none>".
std::string attribute(const fs::path& file, const std::string& name) {
  std::string value(65536, '\0');
  const ssize_t n = ::getxattr(file.c_str(), name.c_str(), value.data(), value.size());
  if (n < 0) return "<none>";
  value.resize(static_cast<size_t>(n));
  return value;
}

ino_t inode_of(const fs::path& file) {
  struct stat st {};
  ::stat(file.c_str(), &st);
  return st.st_ino;
}

// A fresh folder on a file system that keeps user attributes and access
// lists: the temporary folder where it does, else /var/tmp, which lives on
// disk (a tmpfs before Linux 6.6 keeps no user attributes). A failure says
// where neither works.
std::unique_ptr<TempDir> folder_with_attributes() {
  std::string tried;
  for (const fs::path& base : {fs::temp_directory_path(), fs::path("/var/tmp")}) {
    auto dir = std::make_unique<TempDir>(base);
    const fs::path probe = *dir / "probe";
    put(probe, "");
    const bool user = set_attribute(probe, "user.probe", "1");
    const int user_error = errno;
    const bool acl = set_attribute(probe, kAcl, acl_granting(4242));
    const int acl_error = errno;
    fs::remove(probe);
    if (user && acl) return dir;
    tried += base.string() + ": user attributes " + (user ? "kept" : std::strerror(user_error)) +
             ", access lists " + (acl ? "kept" : std::strerror(acl_error)) + "; ";
  }
  ADD_FAILURE() << "no folder here keeps extended attributes: " << tried;
  return nullptr;
}

// What the tests put on a note: the attributes a file manager keeps, one of
// them empty, and a list granting another user access.
const std::vector<std::pair<std::string, std::string>> kCarried = {
    {"user.xdg.tags", "blue,work"}, {"user.empty", ""}, {kAcl, acl_granting(4242)}};

TEST(WriteFile, ReplacedNoteKeepsItsAttributesAndAccessList) {
  struct Saver {
    const char* who;
    std::optional<OrdinaryUser> user;
  };
  const Saver savers[] = {{"this process", OrdinaryUser{::geteuid(), ::getegid()}},
                          {"an ordinary user", ordinary_user()}};
  for (const auto& saver : savers) {
    SCOPED_TRACE(saver.who);
    if (!saver.user) GTEST_SKIP() << kNoOrdinaryUser;
    const auto dir = folder_with_attributes();
    ASSERT_TRUE(dir);
    const fs::path note = *dir / "note.md";
    put(note, "old");
    for (const auto& [name, value] : kCarried)
      ASSERT_TRUE(set_attribute(note, name, value)) << name << ": " << std::strerror(errno);
    hand_over(dir->path(), *saver.user);
    const ino_t before = inode_of(note);

    run_as(*saver.user, [&] {
      ASSERT_TRUE(write_file(note.string(), "new").has_value());
      EXPECT_EQ(bytes_of(note), "new");
      EXPECT_NE(inode_of(note), before) << "expected the save to replace the file";
      for (const auto& [name, value] : kCarried) EXPECT_EQ(attribute(note, name), value) << name;
      EXPECT_EQ(entries(dir->path()), std::vector<std::string>{"note.md"});
    });
  }
}

TEST(WriteFile, AccessGrantedToAnotherUserSurvivesTheOwnersSave) {
  const auto other = ordinary_user();
  if (::geteuid() != 0 || !other)
    GTEST_SKIP() << "needs root and a second user: " << kNoOrdinaryUser;
  const auto dir = folder_with_attributes();
  ASSERT_TRUE(dir);
  ASSERT_EQ(::chmod(dir->path().c_str(), 0755), 0);
  const fs::path note = *dir / "shared.md";
  put(note, "v1");
  ASSERT_EQ(::chmod(note.c_str(), 0644), 0);
  ASSERT_TRUE(set_attribute(note, kAcl, acl_granting(other->uid)));

  ASSERT_TRUE(write_file(note.string(), "v2").has_value());  // the owner's save
  // The other user may still write the note (in place: the folder is not theirs).
  run_as(*other, [&] {
    const auto saved = write_file(note.string(), "v3");
    EXPECT_TRUE(saved.has_value()) << std::strerror(saved ? 0 : saved.error());
  });
  EXPECT_EQ(bytes_of(note), "v3");
}

TEST(WriteFile, AttributeTheSaverCannotCopyKeepsTheNoteInPlace) {
  const auto user = ordinary_user();
  if (::geteuid() != 0 || !user)
    GTEST_SKIP() << "needs root to set a security attribute: " << kNoOrdinaryUser;
  const auto dir = folder_with_attributes();
  ASSERT_TRUE(dir);
  const fs::path note = *dir / "note.md";
  put(note, "old");
  // Only a privileged process may set an attribute of the "security" kind;
  // the owner of the note may read it but not give it to a new file.
  ASSERT_TRUE(set_attribute(note, "security.tavro-test", "label"));
  ASSERT_TRUE(set_attribute(note, "user.xdg.tags", "blue"));
  hand_over(dir->path(), *user);
  const ino_t before = inode_of(note);

  run_as(*user, [&] {
    ASSERT_TRUE(write_file(note.string(), "new").has_value());
    EXPECT_EQ(bytes_of(note), "new");
    EXPECT_EQ(inode_of(note), before);
    EXPECT_EQ(attribute(note, "security.tavro-test"), "label");
    EXPECT_EQ(attribute(note, "user.xdg.tags"), "blue");
    EXPECT_EQ(entries(dir->path()), std::vector<std::string>{"note.md"});
  });
}

}  // namespace
}  // namespace tavro::platform
