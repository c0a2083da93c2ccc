// embed_assets DIST OUT_DIR: turns the page's build output into the sources
// that carry it inside the executable.
#include <cstdio>
#include <exception>

#include "embed.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: embed_assets DIST OUT_DIR\n");
    return 2;
  }
  try {
    tavro::embed::write_sources(tavro::embed::scan(argv[1]), argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "embed_assets: %s\n", e.what());
    return 1;
  }
  return 0;
}
