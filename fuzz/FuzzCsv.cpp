// CSV bytes read with both header settings, sniffed and with a given delimiter, with the
// default limits and with small ones that cut fields and drop columns on most inputs. Every
// failure must be a CsvError, and what reaches the sink must keep to the limits and agree
// with the figures.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "kinds/csv/CsvReader.h"

namespace {

using tarnwick::kinds::CsvError;
using tarnwick::kinds::CsvFigures;
using tarnwick::kinds::CsvOptions;
using tarnwick::kinds::CsvReader;
using tarnwick::kinds::CsvSink;

void Require(bool holds, const char* broken) {
    if (!holds) {
        std::fprintf(stderr, "%s\n", broken);
        std::abort();
    }
}

class CheckingSink : public CsvSink {
  public:
    explicit CheckingSink(const CsvOptions& options) : m_options(options) {}

    void Header(const std::vector<std::string_view>& fields) override {
        Require(m_options.header && m_headers == 0 && m_rows == 0, "a header out of place");
        ++m_headers;
        Check(fields);
    }
    void Row(const std::vector<std::string_view>& fields) override {
        ++m_rows;
        Require(m_options.sampleRows == 0 || m_rows <= m_options.sampleRows,
                "rows past the sample");
        Check(fields);
    }

    std::uint64_t Rows() const { return m_rows; }

  private:
    void Check(const std::vector<std::string_view>& fields) {
        Require(fields.size() <= m_options.maximumColumns, "more fields than the maximum");
        for (const std::string_view field : fields) {
            Require(field.size() <= m_options.maximumField, "a field longer than the maximum");
            // Every byte of every view must be readable during the call.
            for (const char byte : field) {
                m_sum += static_cast<unsigned char>(byte);
            }
        }
    }

    const CsvOptions& m_options;
    std::uint64_t m_headers = 0;
    std::uint64_t m_rows = 0;
    std::uint64_t m_sum = 0;
};

void ReadChecked(std::string_view bytes, const CsvOptions& options) {
    CheckingSink sink(options);
    try {
        const CsvFigures figures = CsvReader().ReadBytes(bytes, "fuzz.csv", options, sink);
        Require(figures.rows == sink.Rows(), "rows counted and delivered differ");
        Require(figures.raggedRows <= figures.rows, "more ragged rows than rows");
        Require(options.delimiter == 0 || figures.delimiter == options.delimiter,
                "not the delimiter given");
    } catch (const CsvError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const bool header : {true, false}) {
        CsvOptions options;
        options.header = header;
        ReadChecked(bytes, options);
        // The first byte chooses the delimiter and the sample; the limits are small.
        options.delimiter = size > 0 && (data[0] & 1) != 0 ? ";,\t|"[data[0] >> 1 & 3] : 0;
        options.sampleRows = size > 0 ? data[0] >> 4 : 0;
        options.maximumField = 3;
        options.maximumColumns = 2;
        ReadChecked(bytes, options);
    }
    return 0;
}
