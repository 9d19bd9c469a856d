// A CSV file profiled: one column accumulator per column, fed as the reader goes.
#ifndef TARNWICK_KINDS_PROFILE_H
#define TARNWICK_KINDS_PROFILE_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kinds/column/Column.h"
#include "kinds/csv/CsvReader.h"
#include "kinds/csv/Input.h"
#include "kinds/profile/PartSink.h"

namespace tarnwick::kinds {

class ProfileChunk;
class ProfileTasks;

// How a profile reads: on threads threads (0: as many as the cores available), the input cut
// into parts of about partBytes (0: as the memory allows), within memory bytes shared by the
// reading (a quarter) and the columns (the rest, in equal shares by the first record's
// fields).
struct ProfileSettings {
    static constexpr std::size_t kDefaultMemory = std::size_t{64} << 20;
    unsigned threads = 1;
    std::size_t partBytes = 0;
    std::size_t memory = kDefaultMemory;
};

class Profile : public PartSink {
  public:
    explicit Profile(const KindModel& model) : m_model(model) {}

    // Called after each block read from the file with its bytes read, its size (0 when
    // unknown) and the data rows so far; false stops the reading, which then fails with
    // "The profile of <path> was stopped".
    using Progress =
        std::function<bool(std::uint64_t read, std::uint64_t total, std::uint64_t rows)>;

    // Columns are named by their header fields, unless valuesOnly, when only their values
    // tell their kinds. Any number of threads gives the same profile.
    void Read(const std::string& path, const CsvOptions& options, bool valuesOnly = false,
              const InputOptions& input = InputOptions(), const Progress& progress = Progress(),
              const ProfileSettings& settings = ProfileSettings());
    void Header(const std::vector<std::string_view>& fields) override;
    void Row(const std::vector<std::string_view>& fields) override;
    void AddChunk(const ProfileChunk& chunk) override;
    void BeginChunk(const ProfileChunk& chunk) override;
    void MergeColumn(std::size_t column, const ProfileChunk& chunk) override;
    void BeginRows(const PartRows& rows) override;
    void MergeRows(std::size_t begin, std::size_t end, const PartRows& rows) override;

    const CsvFigures& Figures() const { return m_figures; }
    const InputFigures& InputRead() const { return m_input; }
    // When the delimiter given left one column: one that gives more on the first record,
    // with their number; 0 and 0 otherwise.
    char SuggestedDelimiter() const { return m_suggestedDelimiter; }
    std::size_t SuggestedColumns() const { return m_suggestedColumns; }
    std::size_t Size() const override { return m_columns.size(); }
    const std::string& HeaderOf(std::size_t i) const { return m_headers[i]; }
    Column& ColumnAt(std::size_t i) override { return *m_columns[i]; }
    // A column a host feeds itself, after those read; named by its header unless !named.
    Column& AddColumn(std::string_view header, bool named);
    // The memory each column's distinct values may take.
    std::size_t ColumnShare() const override { return m_columnShare; }

  private:
    void Widen(std::size_t columns);
    void Suggest(const Input& input, char given);
    // Shares the columns' memory among the first record's fields.
    void Share(std::size_t width);
    void DecideOn(ProfileTasks& tasks);

    // A field of the row being added, trimmed and hashed.
    struct Prepared {
        std::string_view value;
        std::uint64_t hash;
        bool empty;
    };

    const KindModel& m_model;
    std::vector<Prepared> m_prepared;
    std::vector<std::string> m_headers;
    std::vector<std::unique_ptr<Column>> m_columns;
    std::uint64_t m_rows = 0;
    bool m_valuesOnly = false;
    std::size_t m_columnsMemory = ~std::size_t{0};
    std::size_t m_columnShare = ~std::size_t{0};
    bool m_shared = false;
    CsvFigures m_figures;
    InputFigures m_input;
    char m_suggestedDelimiter = 0;
    std::size_t m_suggestedColumns = 0;
};

}  // namespace tarnwick::kinds

#endif
