// Times window programs (drawing) in-process on the real Win32 host: builds the program's image
// once, then runs it RUNS times in fresh interpreters and prints the best and median run and the
// drawing statements per second that follow from the count the program declares in a comment line
// "' statements: N".
//
//   window_bench PROGRAM.kb [RUNS]
//
// A measurement, not a test: it checks nothing but that the program runs without an error.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "image_builder.h"
#include "kestrun.h"
#include "win32_host.h"

namespace {

class BenchHost : public kestrun::win32::Win32Host {
public:
    BenchHost() : Win32Host(::GetModuleHandleA(nullptr)) {}
    void showErrorBox(const char* text, const char*) override { std::fprintf(stderr, "window_bench: %s\n", text); }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_bench PROGRAM.kb [RUNS]\n");
        return 2;
    }
    std::string source, image, error;
    if (!bench::readSource(argv[1], source) || !kestrun::buildImage(source, argv[1], image, error)) {
        std::fprintf(stderr, "window_bench: cannot build %s: %s\n", argv[1], error.c_str());
        return 2;
    }
    image.push_back('\0');
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        BenchHost host;
        kestrun::Kestrun engine(host);
        std::vector<std::uint8_t> buffer(image.begin(), image.end());
        engine.programImage = buffer.data();
        if (!engine.initialise()) return 1;
        const auto start = std::chrono::steady_clock::now();
        const bool clean = engine.run();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        engine.releaseProgram();
        if (!clean) return 1;
        seconds.push_back(took.count());
    }
    bench::printSummary(argv[1], seconds, bench::declaredStatements(source), 1e3, "thousand drawing statements");
    return 0;
}
