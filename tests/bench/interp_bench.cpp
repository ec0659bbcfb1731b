// Times the interpreter on one program: builds its image once, then runs it RUNS times in fresh
// interpreters and prints the best and median run and the statements per second that follow from
// the statement count the program declares in a comment line "' statements: N".
//
//   interp_bench PROGRAM.kb [RUNS]
//
// A measurement, not a test: it checks nothing but that the program runs without an error.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core_harness.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: interp_bench PROGRAM.kb [RUNS]\n");
        return 2;
    }
    std::string source;
    if (!bench::readSource(argv[1], source)) {
        std::fprintf(stderr, "interp_bench: cannot read %s\n", argv[1]);
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    const std::string image = kestrun::test::imageOf(source);
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const kestrun::test::RunResult result = kestrun::test::runImage(image);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (!result.ranClean || result.errorCode != 0) {
            std::fprintf(stderr, "interp_bench: the program stopped with error %d on line %d\n",
                         result.errorCode, result.line);
            return 1;
        }
        seconds.push_back(took.count());
    }
    bench::printSummary(argv[1], seconds, bench::declaredStatements(source), 1e6, "million statements");
    return 0;
}
