// Bytes of any kind read through the profile's input layer (decompressed, transcoded, lines
// taken before the header) into the CSV reader: the first byte chooses the options. Every
// failure must be a CsvError, and nothing may read or write outside its buffers.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kinds/csv/CsvReader.h"
#include "kinds/csv/CsvSource.h"
#include "kinds/csv/Input.h"

namespace {

using tarnwick::kinds::CsvError;
using tarnwick::kinds::CsvOptions;
using tarnwick::kinds::CsvReader;
using tarnwick::kinds::CsvSink;
using tarnwick::kinds::Input;
using tarnwick::kinds::InputOptions;

class CountingSink : public CsvSink {
  public:
    void Header(const std::vector<std::string_view>& fields) override { Row(fields); }
    void Row(const std::vector<std::string_view>& fields) override {
        for (const std::string_view field : fields) {
            for (const char byte : field) {
                m_sum += static_cast<unsigned char>(byte);
            }
        }
    }

  private:
    std::uint64_t m_sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::uint8_t choice = size > 0 ? data[0] : 0;
    InputOptions options;
    options.skipRows = choice & 3;
    options.keepComments = (choice & 4) != 0;
    if ((choice & 8) != 0) {
        options.encoding = (choice & 16) != 0 ? "UTF-16BE" : "latin1";
    }
    try {
        Input input(std::make_unique<tarnwick::kinds::csv::BytesSource>(bytes.substr(size > 0)),
                    "fuzz.csv", options);
        CountingSink sink;
        CsvOptions read;
        read.firstLine = 1 + input.LinesTaken();
        CsvReader().ReadSource(input, "fuzz.csv", read, sink);
    } catch (const CsvError&) {
    }
    return 0;
}
