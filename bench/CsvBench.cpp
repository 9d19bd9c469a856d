// The kinds layer's CSV reader on a seeded CSV of 8 columns, against the plain read of the same
// file and, when the build found libcsv, against libcsv parsing it in the same blocks. Every
// job also reports the plain read of its file measured in the same iteration (read_ms) and its
// time as a multiple of it (x_read), so that the drift of a shared machine cancels.
//   tarnwick_csv_bench --write-csv PATH [ROWS]   writes the file (1,000,000 rows) and exits
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#ifdef TARNWICK_HAVE_LIBCSV
#include <csv.h>
#endif

#include "kinds/csv/CsvReader.h"

namespace {

using tarnwick::kinds::CsvOptions;
using tarnwick::kinds::CsvReader;
using tarnwick::kinds::CsvSink;

constexpr std::uint32_t kSeed = 20261231;
// The reader's block, which the comparisons read in as well.
constexpr std::size_t kBlock = std::size_t{1} << 20;
constexpr const char* kWriteCsv = "--write-csv";

bool g_failed = false;

void Fail(benchmark::State& state, const char* what) {
    g_failed = true;
    state.SkipWithError(what);
}

// Eight columns of the kinds a profile meets: an id, a name, a country code, a date, an
// amount, an e-mail address, a city (some not ASCII) and a note, quoted with a comma in one row
// of ten, with doubled quotes in one of fifty and with a line break in one of two hundred.
std::string GenerateCsv(long rows) {
    std::mt19937 random(kSeed);
    const char* const first[] = {"Anna", "Ben", "Chloé", "David", "Eva", "Farid", "Grace", "Hugo"};
    const char* const last[] = {"Smith", "Okafor", "Müller", "Tanaka", "Rossi", "Nowak", "Silva"};
    const char* const countries[] = {"FR", "DE", "JP", "BR", "PL", "NG", "US", "IT", "CH"};
    const char* const cities[] = {"Paris", "Zürich", "São Paulo", "Kraków", "Lagos", "Osaka"};
    const char* const domains[] = {"example.org", "mail.example.com", "example.net"};
    const auto pick = [&random](const auto& list) {
        return list[random() % (sizeof list / sizeof list[0])];
    };
    std::string text = "id,name,country,date,amount,email,city,note\n";
    text.reserve(static_cast<std::size_t>(rows) * 80);
    char buffer[256];
    for (long row = 0; row < rows; ++row) {
        const char* given = pick(first);
        const char* family = pick(last);
        const unsigned draw = random();
        const char* note = row % 200 == 0  ? "\"two\nlines\""
                           : row % 50 == 0 ? "\"said \"\"ok\"\"\""
                           : row % 10 == 0 ? "\"late, paid twice\""
                                           : "paid";
        std::snprintf(buffer, sizeof buffer, "%ld,%s %s,%s,%04u-%02u-%02u,%u.%02u,%s.%s@%s,%s,%s\n",
                      row, given, family, pick(countries), 1950 + draw % 70, 1 + draw % 12,
                      1 + draw % 28, draw % 100000, draw % 100, given, family, pick(domains),
                      pick(cities), note);
        text += buffer;
    }
    return text;
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const bool written =
        file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return file != nullptr && std::fclose(file) == 0 && written;
}

// The generated files, one per number of rows, in a folder removed when the program ends.
class CsvFiles {
  public:
    ~CsvFiles() {
        std::error_code ignored;
        if (!m_folder.empty()) {
            std::filesystem::remove_all(m_folder, ignored);
        }
    }

    const std::string& Path(long rows) {
        auto found = m_paths.find(rows);
        if (found != m_paths.end()) {
            return found->second;
        }
        if (m_folder.empty()) {
            const char* parent = std::getenv("TMPDIR");
            std::string pattern = std::string(parent != nullptr ? parent : "/tmp");
            pattern += "/tarnwick-csv-bench-XXXXXX";
            if (mkdtemp(&pattern[0]) == nullptr) {
                std::perror("mkdtemp");
                std::exit(1);
            }
            m_folder = pattern;
        }
        const std::string path = m_folder + "/rows-" + std::to_string(rows) + ".csv";
        if (!WriteFile(path, GenerateCsv(rows))) {
            std::perror(path.c_str());
            std::exit(1);
        }
        return m_paths[rows] = path;
    }

  private:
    std::string m_folder;
    std::map<long, std::string> m_paths;
};

CsvFiles g_files;

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The read limit: the whole file through read(2) in the reader's blocks, touching nothing.
double SecondsToRead(const std::string& path) {
    static std::vector<char> block(kBlock);
    const auto start = std::chrono::steady_clock::now();
    const int file = open(path.c_str(), O_RDONLY);
    while (file >= 0 && read(file, block.data(), block.size()) > 0) {
    }
    if (file >= 0) {
        close(file);
    }
    return Seconds(start);
}

// What every parse gives: the fields and their bytes, which each job must agree on.
struct Tally {
    std::uint64_t records = 0;
    std::uint64_t fields = 0;
    std::uint64_t bytes = 0;
};

// Runs one parse per iteration, the read of the same file measured beside it.
template <class Parse>
void AgainstTheRead(benchmark::State& state, Parse&& parse) {
    const long rows = static_cast<long>(state.range(0));
    const std::string& path = g_files.Path(rows);
    double parseSeconds = 0.0;
    double readSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        readSeconds += SecondsToRead(path);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        Tally tally;
        if (!parse(path, tally)) {
            Fail(state, "the parse failed");
            break;
        }
        parseSeconds += Seconds(start);
        // The header and every row, eight fields each.
        if (tally.records != static_cast<std::uint64_t>(rows) + 1 ||
            tally.fields != 8 * tally.records) {
            Fail(state, "the parse gave other records than were written");
            break;
        }
        benchmark::DoNotOptimize(tally.bytes);
    }
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows),
                                                  benchmark::Counter::kIsIterationInvariantRate);
    const double iterations =
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["read_ms"] = 1e3 * readSeconds / iterations;
    state.counters["x_read"] = readSeconds > 0.0 ? parseSeconds / readSeconds : 0.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_CsvReadLimit(benchmark::State& state) {
    const long rows = static_cast<long>(state.range(0));
    const std::string& path = g_files.Path(rows);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SecondsToRead(path));
    }
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows),
                                                  benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_CsvReadLimit)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

class TallySink : public CsvSink {
  public:
    explicit TallySink(Tally& tally) : m_tally(tally) {}
    void Header(const std::vector<std::string_view>& fields) override { Count(fields); }
    void Row(const std::vector<std::string_view>& fields) override { Count(fields); }

  private:
    void Count(const std::vector<std::string_view>& fields) {
        ++m_tally.records;
        m_tally.fields += fields.size();
        for (const std::string_view field : fields) {
            m_tally.bytes += field.size();
        }
    }

    Tally& m_tally;
};

// The reader as the profile uses it: the delimiter sniffed, the header, every row.
void BM_CsvReader(benchmark::State& state) {
    AgainstTheRead(state, [](const std::string& path, Tally& tally) {
        TallySink sink(tally);
        const auto figures = CsvReader().Read(path, CsvOptions(), sink);
        return figures.delimiter == ',' && figures.raggedRows == 0;
    });
}
BENCHMARK(BM_CsvReader)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef TARNWICK_HAVE_LIBCSV
// libcsv in its default mode, fed the reader's blocks, counting in its callbacks what the
// reader's sink counts.
void BM_Libcsv(benchmark::State& state) {
    AgainstTheRead(state, [](const std::string& path, Tally& tally) {
        struct csv_parser parser;
        if (csv_init(&parser, 0) != 0) {
            return false;
        }
        const auto field = [](void*, std::size_t size, void* data) {
            Tally& counted = *static_cast<Tally*>(data);
            ++counted.fields;
            counted.bytes += size;
        };
        const auto record = [](int, void* data) { ++static_cast<Tally*>(data)->records; };
        static std::vector<char> block(kBlock);
        const int file = open(path.c_str(), O_RDONLY);
        bool parsed = file >= 0;
        ssize_t got;
        while (parsed && (got = read(file, block.data(), block.size())) > 0) {
            const std::size_t size = static_cast<std::size_t>(got);
            parsed = csv_parse(&parser, block.data(), size, field, record, &tally) == size;
        }
        parsed = parsed && csv_fini(&parser, field, record, &tally) == 0;
        csv_free(&parser);
        if (file >= 0) {
            close(file);
        }
        return parsed;
    });
}
BENCHMARK(BM_Libcsv)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

int WriteCsv(const char* path, const char* rows) {
    const long count = rows != nullptr ? std::atol(rows) : 1000000;
    if (count <= 0 || !WriteFile(path, GenerateCsv(count))) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], kWriteCsv) == 0) {
        return WriteCsv(argv[2], argc == 4 ? argv[3] : nullptr);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}
