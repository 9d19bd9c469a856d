// Writes the benchmark workload of tarnwick_bench as files, for the Python benchmarks: the
// seeded network's definition and declarations, distinct test-result strings and a sample
// file. Usage: GenerateWorkload FOLDER STRINGS SAMPLE_LINES [H T S]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../NetworkGenerator.h"

namespace {

// The seed and shape of tarnwick_bench, so that the figures of both compare.
constexpr std::uint64_t kSeed = 20261231;

bool WriteText(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    return file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
           std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 7) {
        std::fprintf(stderr, "usage: %s FOLDER STRINGS SAMPLE_LINES [H T S]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const long strings = std::atol(argv[2]);
    const long sampleLines = std::atol(argv[3]);
    const int states = argc == 7 ? std::atoi(argv[4]) : 10;
    const int tests = argc == 7 ? std::atoi(argv[5]) : 30;
    const int statesPerTest = argc == 7 ? std::atoi(argv[6]) : 3;
    try {
        tarnwick::bench::NetworkGenerator network(states, tests, statesPerTest, kSeed);
        std::string lines;
        for (const std::string& results : network.DrawDistinctResults(strings)) {
            lines += results + "\n";
        }
        if (!WriteText(folder + "/definition.def", network.Definition()) ||
            !WriteText(folder + "/declarations.def", network.Declarations()) ||
            !WriteText(folder + "/strings.txt", lines)) {
            std::perror(folder.c_str());
            return 1;
        }
        network.WriteTestsFile(folder + "/samples.txt", sampleLines);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
