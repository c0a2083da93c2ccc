// Which downloads the shell saves: only files the app's own page made.
#include "shell/gtk/downloads.h"

#include <gtest/gtest.h>

namespace tavro::shell {
namespace {

TEST(Downloads, SavesOnlyThePagesOwnObjectUrls) {
  const struct {
    std::string_view uri;
    bool saved;
  } cases[] = {
      {"blob:tavro://localhost/6f1c2a9e-0b7d-4c1e-9a51-3d2f7e8b4c10", true},
      {"blob:https://example.org/6f1c2a9e", false},
      {"blob:tavro://localhost.example.org/6f1c2a9e", false},
      {"blob:tavro://localhost", false},
      {"tavro://localhost/index.html", false},
      {"https://example.org/notes.html", false},
      {"data:text/html,<p>x</p>", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_page_download(c.uri), c.saved) << c.uri;
}

}  // namespace
}  // namespace tavro::shell
