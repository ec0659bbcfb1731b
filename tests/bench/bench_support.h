// What the benchmarks share: reading a program, the statement count it declares in a comment line
// "' statements: N", and the summary line of a series of timed runs.
#pragma once
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

// The text of the file at path; false when it cannot be read.
inline bool readSource(const char* path, std::string& source) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    source = text.str();
    return true;
}

// The number a program declares in its "' statements: N" line; 0 without one.
inline long long declaredStatements(const std::string& source) {
    const std::string marker = "' statements: ";
    const std::size_t at = source.find(marker);
    return at == std::string::npos ? 0 : std::atoll(source.c_str() + at + marker.size());
}

// Prints "PROGRAM: N runs, best B ms, median M ms" and, when the program declares its statements,
// the rate of the best run in units (per second, divided by scale).
inline void printSummary(const char* program, std::vector<double> seconds, long long statements, double scale,
                         const char* units) {
    std::sort(seconds.begin(), seconds.end());
    const double best = seconds.front();
    const double median = seconds[seconds.size() / 2];
    std::printf("%s: %zu runs, best %.1f ms, median %.1f ms", program, seconds.size(), best * 1e3, median * 1e3);
    if (statements > 0) std::printf(", %.2f %s/s (best)", statements / best / scale, units);
    std::printf("\n");
}

}  // namespace bench
