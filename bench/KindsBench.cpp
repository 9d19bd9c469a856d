// The kinds library through its C interface: classifying distinct values, beside a pass
// that only reads the same values (their hashes), and a column fed a million values.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// Every held-out value's whole ranking (every kind and its confidence, bit for bit) as one
// digest in the label: two libraries swapped in under this program classify alike when their
// digests are equal. Timed too, as classifying with the whole ranking asked for.
void BM_KindsClassifyDigest(benchmark::State& state) {
    const std::vector<std::string>& values = Values();
    int count = 0;
    TarnwickKindsCount(Model(), &count);
    const int top = count + 1;
    std::vector<const char*> pointers;
    std::vector<size_t> lengths;
    for (const std::string& value : values) {
        pointers.push_back(value.data());
        lengths.push_back(value.size());
    }
    std::vector<int> kinds(values.size() * static_cast<std::size_t>(top));
    std::vector<double> confidences(kinds.size());
    for (auto _ : state) {
        if (TarnwickKindsClassifyMany(Model(), values.size(), pointers.data(), lengths.data(), top,
                                      kinds.data(), confidences.data()) != 0) {
            state.SkipWithError("classification failed");
        }
    }
    std::uint64_t digest = 0xcbf29ce484222325ULL;
    const auto mix = [&digest](const void* bytes, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            digest = (digest ^ static_cast<const unsigned char*>(bytes)[i]) * 0x100000001b3ULL;
        }
    };
    mix(kinds.data(), kinds.size() * sizeof(int));
    mix(confidences.data(), confidences.size() * sizeof(double));
    char label[40];
    std::snprintf(label, sizeof label, "digest %016llx", static_cast<unsigned long long>(digest));
    state.SetLabel(label);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
}
BENCHMARK(BM_KindsClassifyDigest)->Unit(benchmark::kMillisecond);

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

// Each distinct value once into a column, and the column's figures: what a column pays per
// distinct value (its table and the classification of each kept value).
void BM_KindsColumnDistinct(benchmark::State& state) {
    const std::vector<std::string>& values = Values();
    for (auto _ : state) {
        TarnwickColumn* column = nullptr;
        TarnwickColumnCreate(Model(), &column);
        for (const std::string& value : values) {
            TarnwickColumnAdd(column, value.data(), value.size(), 1);
        }
        TarnwickColumnSummary summary;
        TarnwickColumnFigures(column, &summary);
        benchmark::DoNotOptimize(summary.kind);
        TarnwickColumnDestroy(&column);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
}
BENCHMARK(BM_KindsColumnDistinct)->Unit(benchmark::kMillisecond);

// A generated table of eight mixed columns (ids, amounts, dates, e-mail addresses, codes,
// names, flags and notes, some quoted with line breaks), written once; or the file that
// TARNWICK_BENCH_CSV names (kinds_data.py's table of 1,000,000 rows, say).
const std::string& Table() {
    static const std::string path = [] {
        if (const char* given = std::getenv("TARNWICK_BENCH_CSV")) {
            return std::string(given);
        }
        const char* folder = std::getenv("TMPDIR");
        std::string name = std::string(folder != nullptr ? folder : "/tmp") + "/tarnwick-bench-" +
                           std::to_string(getpid()) + ".csv";
        std::ofstream out(name, std::ios::binary);
        out << "id,amount,joined,email,country,name,active,note\n";
        const char* const countries[] = {"GB", "FR", "DE", "NO", "PE", "JP", "US", "IT"};
        const char* const names[] = {"anna", "bob", "carla", "dmitri", "eve", "farid", "gus"};
        const char* const notes[] = {"", "ok", "\"two\nlines\"", "\"a, b\"", "late"};
        std::uint64_t seed = 1;
        for (int row = 0; row < 400000; ++row) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            const unsigned r = static_cast<unsigned>(seed >> 33);
            out << row << ',' << (r % 100000) / 100.0 << ",20" << 10 + r % 15 << '-'
                << 1 + r % 12 / 10 << r % 9 + 1 << "-1" << r % 10 << ',' << names[r % 7] << r % 5000
                << "@example.com," << countries[r % 8] << ',' << names[(r >> 8) % 7] << ','
                << ((r & 1) != 0 ? "true" : "false") << ',' << notes[(r >> 4) % 5] << '\n';
        }
        std::atexit([] { std::remove(Table().c_str()); });
        return name;
    }();
    return path;
}

std::int64_t TableBytes() {
    std::ifstream in(Table(), std::ios::binary | std::ios::ate);
    return static_cast<std::int64_t>(in.tellg());
}

// The table profiled through the C interface on state.range(0) threads, 0 for as many as the
// cores available (a library without the threads option reads it on one).
void BM_KindsProfile(benchmark::State& state) {
    TarnwickCsvOptions options{};
    options.size = sizeof options;
    options.threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TarnwickProfile* profile = nullptr;
        if (TarnwickProfileCsv(Model(), Table().c_str(), &options, &profile) != 0) {
            // A library whose options end before threads takes them without it, on one thread.
            options.size = offsetof(TarnwickCsvOptions, threads);
            if (TarnwickProfileCsv(Model(), Table().c_str(), &options, &profile) != 0) {
                state.SkipWithError(TarnwickKindsLastError());
            }
        }
        TarnwickColumn* column = nullptr;
        for (int i = 0; i < 8; ++i) {
            TarnwickProfileColumn(profile, i, nullptr, nullptr, &column);
            TarnwickColumnSummary summary;
            TarnwickColumnFigures(column, &summary);
            benchmark::DoNotOptimize(summary.kind);
        }
        TarnwickProfileDestroy(&profile);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * TableBytes());
}
BENCHMARK(BM_KindsProfile)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
