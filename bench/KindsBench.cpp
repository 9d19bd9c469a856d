// The kinds library through its C interface: classifying distinct values, beside a pass
// that only reads the same values (their hashes), and a column fed a million values.
#include <benchmark/benchmark.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tarnwick/kinds.h"

namespace {

// The held-out values of the model's build: every kind, in the spellings it was built with.
const std::vector<std::string>& Values() {
    static const std::vector<std::string> values = [] {
        std::vector<std::string> read;
        std::ifstream file(TARNWICK_KINDS_HELDOUT);
        std::string line;
        while (std::getline(file, line)) {
            read.push_back(line.substr(line.find('\t') + 1));
        }
        return read;
    }();
    return values;
}

TarnwickKinds* Model() {
    static TarnwickKinds* model = [] {
        TarnwickKinds* opened = nullptr;
        TarnwickKindsOpen(nullptr, &opened);
        return opened;
    }();
    return model;
}

void BM_KindsReadValues(benchmark::State& state) {
    const std::vector<std::string>& values = Values();
    for (auto _ : state) {
        std::size_t digest = 0;
        for (const std::string& value : values) {
            digest ^= std::hash<std::string>()(value);
        }
        benchmark::DoNotOptimize(digest);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
}
BENCHMARK(BM_KindsReadValues);

void BM_KindsClassify(benchmark::State& state) {
    const std::vector<std::string>& values = Values();
    std::vector<const char*> pointers;
    std::vector<size_t> lengths;
    for (const std::string& value : values) {
        pointers.push_back(value.data());
        lengths.push_back(value.size());
    }
    std::vector<int> kinds(values.size());
    std::vector<double> confidences(values.size());
    for (auto _ : state) {
        if (TarnwickKindsClassifyMany(Model(), values.size(), pointers.data(), lengths.data(), 1,
                                      kinds.data(), confidences.data()) != 0) {
            state.SkipWithError("classification failed");
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
}
BENCHMARK(BM_KindsClassify);

// A million values of a column that holds a few thousand distinct ones.
void BM_KindsColumn(benchmark::State& state) {
    const std::vector<std::string>& values = Values();
    const std::size_t total = 1000000;
    for (auto _ : state) {
        TarnwickColumn* column = nullptr;
        TarnwickColumnCreate(Model(), &column);
        for (std::size_t i = 0; i < total; ++i) {
            const std::string& value = values[(i * 7919) % 3000];
            TarnwickColumnAdd(column, value.data(), value.size(), 1);
        }
        TarnwickColumnSummary summary;
        TarnwickColumnFigures(column, &summary);
        benchmark::DoNotOptimize(summary.kind);
        TarnwickColumnDestroy(&column);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * total));
}
BENCHMARK(BM_KindsColumn)->Unit(benchmark::kMillisecond);

void BM_KindsOpen(benchmark::State& state) {
    for (auto _ : state) {
        TarnwickKinds* model = nullptr;
        TarnwickKindsOpen(nullptr, &model);
        TarnwickKindsClose(&model);
    }
}
BENCHMARK(BM_KindsOpen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
