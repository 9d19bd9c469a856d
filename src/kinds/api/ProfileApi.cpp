// The entry points of a CSV file's profile.
#include "kinds/api/Barrier.h"

using tarnwick::kinds::KindsError;
using tarnwick::kinds::api::Guarded;
using tarnwick::kinds::api::kSuccess;
using tarnwick::kinds::api::NullArgument;

extern "C" {

int TarnwickProfileCsv(TarnwickKinds* model, const char* path, const TarnwickCsvOptions* options,
                       TarnwickProfile** profile) {
    if (model == nullptr || path == nullptr || profile == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        tarnwick::kinds::CsvOptions read;
        const bool valuesOnly = options != nullptr && options->valuesOnly != 0;
        if (options != nullptr) {
            read.delimiter = options->delimiter;
            read.header = options->noHeader == 0;
            read.sampleRows = options->sampleRows;
        }
        auto made = std::make_unique<TarnwickProfile>(model->model);
        made->profile.Read(path, read, valuesOnly);
        for (std::size_t i = 0; i < made->profile.Size(); ++i) {
            made->columns.push_back(std::make_unique<TarnwickColumn>(made->profile.ColumnAt(i)));
        }
        *profile = made.release();
    });
}

int TarnwickProfileDestroy(TarnwickProfile** profile) {
    if (profile == nullptr) {
        return NullArgument();
    }
    delete *profile;
    *profile = nullptr;
    return kSuccess;
}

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

int TarnwickProfileColumn(TarnwickProfile* profile, int i, const char** header,
                          size_t* headerLength, TarnwickColumn** column) {
    if (profile == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        if (i < 0 || static_cast<std::size_t>(i) >= profile->columns.size()) {
            throw KindsError("No column of index " + std::to_string(i));
        }
        const std::string& text = profile->profile.HeaderOf(static_cast<std::size_t>(i));
        if (header != nullptr) {
            *header = text.data();
        }
        if (headerLength != nullptr) {
            *headerLength = text.size();
        }
        if (column != nullptr) {
            *column = profile->columns[static_cast<std::size_t>(i)].get();
        }
    });
}

}  // extern "C"
