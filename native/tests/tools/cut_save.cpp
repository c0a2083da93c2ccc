// Saves a file through the program's own save and is killed by the kernel as
// the save cuts the file to its new length (support/kill_at_cut.h): a longer
// file with a second hard link, overwritten in place, is left torn. The
// end-to-end tests make such a file to see what the program does with it.
//
// Usage: cut_save <path> <new text>. Ends killed by SIGSYS; exits 2 when it
// cannot arrange the kill, 3 when the save ran to its end or failed.
#include <cstdio>

#include "platform/file_io.h"
#include "support/kill_at_cut.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: cut_save <path> <new text>\n");
    return 2;
  }
  if (!tavro::testing::kill_at_next_cut()) {
    std::perror("seccomp");
    return 2;
  }
  (void)tavro::platform::write_file(argv[1], argv[2]);
  return 3;
}
