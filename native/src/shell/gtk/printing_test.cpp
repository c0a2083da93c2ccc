// The file that printing to PDF proposes: the note's name in the folder.
#include "shell/gtk/printing.h"

#include <gtest/gtest.h>

namespace tavro::shell {
namespace {

TEST(Printing, ProposesTheNotesNameAsAPdfInTheFolder) {
  const struct {
    std::string_view name;
    std::string path;
  } cases[] = {
      {"plan", "/home/u/Downloads/plan.pdf"},
      {"Q3 review.draft", "/home/u/Downloads/Q3 review.draft.pdf"},
      {"download", "/home/u/Downloads/download.pdf"},
      {"../../etc/passwd", "/home/u/Downloads/passwd.pdf"},
      {"a/", "/home/u/Downloads/document.pdf"},
      {"..", "/home/u/Downloads/document.pdf"},
      {"", "/home/u/Downloads/document.pdf"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pdf_path_for("/home/u/Downloads", c.name), c.path) << c.name;
}

}  // namespace
}  // namespace tavro::shell
