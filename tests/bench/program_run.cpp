// Runs one program in-process, as the comparing benchmark times the core without the engine's
// start-up: builds its image, runs it once in a fresh interpreter and writes what it printed to
// standard output.
//
//   bench_program PROGRAM.kb
//
// Exits with 1 (and the error on standard error) when the program stopped with an error.
#include <cstdio>
#include <string>

#include "bench_support.h"
#include "core_harness.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_program PROGRAM.kb\n");
        return 2;
    }
    std::string source;
    if (!bench::readSource(argv[1], source)) {
        std::fprintf(stderr, "bench_program: cannot read %s\n", argv[1]);
        return 2;
    }
    kestrun::test::RecordingHost host;
    const kestrun::test::RunResult result = kestrun::test::runSource(source, host);
    std::fwrite(host.consoleOutput.data(), 1, host.consoleOutput.size(), stdout);
    if (!result.built || !result.ranClean || result.errorCode != 0) {
        std::fprintf(stderr, "bench_program: the program stopped with error %d on line %d\n", result.errorCode,
                     result.line);
        return 1;
    }
    return 0;
}
