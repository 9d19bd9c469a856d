// The entry points of a CSV file's profile.
#include <algorithm>
#include <cstddef>

#include "kinds/api/Barrier.h"

using tarnwick::kinds::KindsError;
using tarnwick::kinds::api::CheckIndex;
using tarnwick::kinds::api::Guarded;
using tarnwick::kinds::api::kSuccess;
using tarnwick::kinds::api::NullArgument;

namespace {

// The options of the first version of the struct end with valuesOnly: a host gives at least
// those, and at most this header's struct. A field added at the end is read only when the
// size given holds it (a host built with an earlier header leaves it at its default).
void CheckOptionsSize(const TarnwickCsvOptions* options) {
    // The end of valuesOnly itself, without any padding after it: at an offset of 24 with an int
    // of 4 bytes it would be 28.
    constexpr std::size_t kFirst = offsetof(TarnwickCsvOptions, valuesOnly) + sizeof(int);
    // Null options pass, as they mean the defaults. A size above this struct's is refused because
    // it announces fields this code does not know.
    if (options != nullptr && (options->size < kFirst || options->size > sizeof *options)) {
        throw KindsError("TarnwickCsvOptions of size " + std::to_string(options->size) +
                         ": set its size to sizeof(TarnwickCsvOptions) of this library's "
                         "header (" +
                         std::to_string(sizeof *options) + ")");
    }
}

// Whether the options given hold the field that ends end bytes into the struct.
bool Holds(const TarnwickCsvOptions* options, std::size_t end) {
    // False for null options, so callers need no null check of their own. The field must fit
    // whole: for an end of 40, a size of 39 does not hold it and 40 does.
    return options != nullptr && options->size >= end;
}

// Starts from the defaults of InputOptions and replaces only the fields the given size holds. A
// null encoding leaves the default too.
tarnwick::kinds::InputOptions InputOptionsOf(const TarnwickCsvOptions* options) {
    tarnwick::kinds::InputOptions input;
    if (Holds(options, offsetof(TarnwickCsvOptions, encoding) + sizeof(const char*)) &&
        options->encoding != nullptr) {
        input.encoding = options->encoding;
    }
    if (Holds(options, offsetof(TarnwickCsvOptions, skipRows) + sizeof(uint64_t))) {
        input.skipRows = options->skipRows;
    }
    if (Holds(options, offsetof(TarnwickCsvOptions, keepComments) + sizeof(int))) {
        input.keepComments = options->keepComments != 0;
    }
    return input;
}

tarnwick::kinds::Profile::Progress ProgressOf(const TarnwickCsvOptions* options) {
    // Only the end of progressContext is tested, which covers progress as long as that lies before
    // it in the struct.
    if (!Holds(options, offsetof(TarnwickCsvOptions, progressContext) + sizeof(void*)) ||
        options->progress == nullptr) {
        return {};
    }
    // The function pointer and context are captured by value, so the callback does not depend on
    // the options struct. What the context points to must stay alive through the read. The result
    // is turned round: the host's 0 becomes true, anything else false.
    return [call = options->progress, context = options->progressContext](
               std::uint64_t read, std::uint64_t total, std::uint64_t rows) {
        return call(context, read, total, rows) == 0;
    };
}

// More threads than this only wait for the one that reads.
constexpr int kMostThreads = 256;
// Counted in MiB, so the limit is 1 TiB; shifted to bytes below it is 2 to the power of 40.
constexpr std::uint64_t kMostMemory = std::uint64_t{1} << 20;

}  // namespace

extern "C" {

int TarnwickProfileCsv(TarnwickKinds* model, const char* path, const TarnwickCsvOptions* options,
                       TarnwickProfile** profile) {
    if (model == nullptr || path == nullptr || profile == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        tarnwick::kinds::CsvOptions read;
        // Must run before any field but size is read. The fields up to valuesOnly are then read on
        // a null check alone, while later ones go through Holds.
        CheckOptionsSize(options);
        tarnwick::kinds::ProfileSettings settings;
        settings.threads = 0;
        const bool valuesOnly = options != nullptr && options->valuesOnly != 0;
        if (options != nullptr) {
            read.delimiter = options->delimiter;
            // The option is negative, so a struct filled with zeros reads the file as having a
            // header.
            read.header = options->noHeader == 0;
            read.sampleRows = options->sampleRows;
        }
        if (Holds(options, offsetof(TarnwickCsvOptions, threads) + sizeof(int))) {
            // Checked before the cast to unsigned, which would make a huge number of -1. Too many
            // threads are no error: 1000 becomes 256.
            if (options->threads < 0) {
                throw KindsError("The number of threads cannot be negative: " +
                                 std::to_string(options->threads));
            }
            settings.threads = static_cast<unsigned>(std::min(options->threads, kMostThreads));
        }
        if (Holds(options, offsetof(TarnwickCsvOptions, memory) + sizeof(uint64_t))) {
            // Unlike the threads, too much memory is refused rather than lowered. 0 keeps the
            // default of ProfileSettings, and 512 becomes 536870912 bytes.
            if (options->memory > kMostMemory) {
                throw KindsError("The memory of a profile is at most " +
                                 std::to_string(kMostMemory) + " MiB, not " +
                                 std::to_string(options->memory));
            }
            if (options->memory != 0) {
                settings.memory = static_cast<std::size_t>(options->memory) << 20;
            }
        }
        // Held by the unique_ptr until everything has worked: if Read or the making of a column
        // throws, the profile is freed and *profile is left as it was.
        auto made = std::make_unique<TarnwickProfile>(model->model);
        made->profile.Read(path, read, valuesOnly, InputOptionsOf(options), ProgressOf(options),
                           settings);
        // The columns are known only after Read. Each gets one handle object here, at the same
        // index as in the profile.
        for (std::size_t i = 0; i < made->profile.Size(); ++i) {
            made->columns.push_back(std::make_unique<TarnwickColumn>(made->profile.ColumnAt(i)));
        }
        *profile = made.release();
    });
}

// The profile owns its column objects, so handles got from TarnwickProfileColumn end with it. The
// pointer is nulled, which makes a second call on the same variable harmless.
int TarnwickProfileDestroy(TarnwickProfile** profile) {
    if (profile == nullptr) {
        return NullArgument();
    }
    delete *profile;
    *profile = nullptr;
    return kSuccess;
}

// Either output may be null. The number of columns is the bound for the index
// TarnwickProfileColumn takes.
int TarnwickProfileFigures(const TarnwickProfile* profile, TarnwickCsvFigures* figures,
                           int* columns) {
    if (profile == nullptr) {
        return NullArgument();
    }
    const tarnwick::kinds::CsvFigures& read = profile->profile.Figures();
    if (figures != nullptr) {
        figures->rows = read.rows;
        figures->raggedRows = read.raggedRows;
        figures->invalidUtf8 = read.invalidUtf8;
        figures->longFields = read.longFields;
        figures->droppedFields = read.droppedFields;
        figures->delimiter = read.delimiter;
    }
    if (columns != nullptr) {
        *columns = static_cast<int>(profile->columns.size());
    }
    return kSuccess;
}

// The compression and encoding are pointers into the profile's own strings, not copies, so they
// must not be freed or used once the profile is destroyed.
int TarnwickProfileInput(const TarnwickProfile* profile, TarnwickCsvInput* input) {
    if (profile == nullptr || input == nullptr) {
        return NullArgument();
    }
    const tarnwick::kinds::InputFigures& read = profile->profile.InputRead();
    input->compression = read.compression.c_str();
    input->encoding = read.encoding.c_str();
    input->skippedRows = read.skippedRows;
    input->commentLines = read.commentLines;
    input->unterminatedLine = profile->profile.Figures().unterminatedLine;
    input->suggestedDelimiter = profile->profile.SuggestedDelimiter();
    input->suggestedColumns = static_cast<int>(profile->profile.SuggestedColumns());
    return kSuccess;
}

// Either output may be null. The cut records come from the same figures as in
// TarnwickProfileFigures, which does not hand them out.
int TarnwickProfileMemory(const TarnwickProfile* profile, uint64_t* cutRecords,
                          uint64_t* columnBytes) {
    if (profile == nullptr) {
        return NullArgument();
    }
    if (cutRecords != nullptr) {
        *cutRecords = profile->profile.Figures().cutRecords;
    }
    if (columnBytes != nullptr) {
        *columnBytes = profile->profile.ColumnShare();
    }
    return kSuccess;
}

// Each of the three outputs may be null. The header and the column are borrowed from the profile,
// and asking for the same index again gives the same column handle.
int TarnwickProfileColumn(TarnwickProfile* profile, int i, const char** header,
                          size_t* headerLength, TarnwickColumn** column) {
    if (profile == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        // There is one handle for each column of the profile, so an index that passes here also
        // suits HeaderOf.
        CheckIndex(i, profile->columns.size(), "column");
        const std::string& text = profile->profile.HeaderOf(static_cast<std::size_t>(i));
        if (header != nullptr) {
            *header = text.data();
        }
        // The length is given separately because a header holding a zero byte would seem to end
        // early if measured as a C string.
        if (headerLength != nullptr) {
            *headerLength = text.size();
        }
        if (column != nullptr) {
            *column = profile->columns[static_cast<std::size_t>(i)].get();
        }
    });
}

}  // extern "C"
