// embed_assets DIST OUT_DIR: turns the page's build output into the sources
// that carry it inside the executable; leaves them untouched when the output
// and this tool are the same as when they were written.
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "embed.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: embed_assets DIST OUT_DIR\n");
    return 2;
  }
  try {
    std::ifstream self("/proc/self/exe", std::ios::binary);
    std::ostringstream tool;
    tool << self.rdbuf();
    if (tool.str().empty()) throw std::runtime_error("cannot read the tool's own file");
    tavro::embed::embed_if_changed(argv[1], argv[2], tool.str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "embed_assets: %s\n", e.what());
    return 1;
  }
  return 0;
}
