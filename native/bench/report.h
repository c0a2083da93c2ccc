// What every native benchmark shares: the median, minimum and maximum of a
// figure's rounds, and one row of the summary that scripts/bench.sh prints
// at the end ("kind|name|value|goal" appended to $TAVRO_BENCH_RESULTS).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace tavro::bench {

struct Stats {
  double median, min, max;
};

inline Stats stats(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

// "median [min, max]" in milliseconds.
inline std::string show(const Stats& s) {
  char text[96];
  std::snprintf(text, sizeof text, "%.1f ms [%.1f, %.1f]", s.median, s.min, s.max);
  return text;
}

template <class F>
double millis(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// One row of the summary. `kind` is "ratio" (of medians) or "count"; `goal`
// is the most the value may be, or "-" for a figure shown but not judged.
inline void report_row(const char* kind, const std::string& name, double value,
                       const std::string& goal) {
  const char* path = std::getenv("TAVRO_BENCH_RESULTS");
  if (!path || !*path) return;
  std::string safe = name;  // '|' separates the fields, so a name never holds one
  std::replace(safe.begin(), safe.end(), '|', '/');
  if (FILE* out = std::fopen(path, "a")) {
    std::fprintf(out, "%s|%s|%.2f|%s\n", kind, safe.c_str(), value, goal.c_str());
    std::fclose(out);
  }
}

}  // namespace tavro::bench
