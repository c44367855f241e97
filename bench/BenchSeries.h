/*
 * Holds one side's timings in seconds; Median, Min and Max each need at least one.
 */
#pragma once
// A benchmark's timings of one side over its rounds.

#include <algorithm>
#include <vector>

struct Series {
  const char* name;
  std::vector<double> seconds;
  double Median() const {
    std::vector<double> s = seconds;
    std::sort(s.begin(), s.end());
    size_t n = s.size();
    // Sorts a copy and averages the middle two when the count is even: {3, 1, 4, 2} gives 2.5.
    return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
  }
  double Min() const { return *std::min_element(seconds.begin(), seconds.end()); }
  double Max() const { return *std::max_element(seconds.begin(), seconds.end()); }
};
