#pragma once
// Running another program to its end and collecting what it prints: always
// from an argument vector, never through a shell. Blocks the calling thread
// until the program ends, so callers run it off the main thread.
#include <expected>
#include <string>
#include <vector>

namespace tavro::platform {

struct ProgramOutput {
  // The program's exit status; 128 + the signal number when a signal ended it.
  int exit_status = 0;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Starts argv[0] (looked up on PATH when it holds no '/') with standard
// input from /dev/null, waits for it and answers what it wrote. Each output
// keeps at most its first 64 KiB. Fails with the system's error number when
// the program cannot be started (ENOENT when it is not there).
std::expected<ProgramOutput, int> run_program(const std::vector<std::string>& argv);

}  // namespace tavro::platform
