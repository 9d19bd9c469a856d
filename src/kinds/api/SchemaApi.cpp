// The entry points of a profile's Table Schema and of its check, and of a profile a host feeds.
#include "kinds/api/Barrier.h"
#include "kinds/profile/TableSchema.h"

using tarnwick::kinds::KindsError;
using tarnwick::kinds::TableSchema;
using tarnwick::kinds::api::Guarded;
using tarnwick::kinds::api::NullArgument;

extern "C" {

// The caller's pointer is assigned after the constructor has finished, so it keeps its old value
// when construction throws inside Guarded.
int TarnwickProfileCreate(TarnwickKinds* model, TarnwickProfile** profile) {
    if (model == nullptr || profile == nullptr) {
        return NullArgument();
    }
    return Guarded([&] { *profile = new TarnwickProfile(model->model); });
}

// A null header is accepted with a length of 0 and then stands for an empty one. The flag is
// turned round on the way in: a valuesOnly of 0 passes true to AddColumn.
int TarnwickProfileAddColumn(TarnwickProfile* profile, const char* header, size_t length,
                             int valuesOnly, TarnwickColumn** column) {
    if (profile == nullptr || (header == nullptr && length != 0) || column == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        tarnwick::kinds::Column& added = profile->profile.AddColumn(
            std::string_view(header == nullptr ? "" : header, length), valuesOnly == 0);
        // The profile owns the handle through a unique_ptr, so the address given to the host stays
        // the same while the vector grows with later columns.
        profile->columns.push_back(std::make_unique<TarnwickColumn>(added));
        *column = profile->columns.back().get();
    });
}

int TarnwickProfileSchema(TarnwickProfile* profile, const char** schema, size_t* length) {
    if (profile == nullptr || schema == nullptr || length == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        // The text is kept in the profile because the host gets a pointer into it. Another call
        // for the same profile overwrites it, so the host must copy what it wants to keep.
        profile->schema = TableSchema::Write(profile->profile);
        *schema = profile->schema.data();
        *length = profile->schema.size();
    });
}

int TarnwickProfileCheck(TarnwickProfile* profile, const char* schema, size_t length,
                         int* failures) {
    if (profile == nullptr || (schema == nullptr && length != 0) || failures == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        // The messages stay in the profile for TarnwickProfileFailure, and the next check replaces
        // them along with any text pointers taken from them.
        profile->failures = TableSchema::Check(
            profile->profile, std::string_view(schema == nullptr ? "" : schema, length));
        *failures = static_cast<int>(profile->failures.size());
    });
}

int TarnwickProfileFailure(TarnwickProfile* profile, int i, const char** text, size_t* length) {
    if (profile == nullptr || text == nullptr || length == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        // With 3 failures, indexes 0 to 2 pass and 3 throws. The sign is tested before the cast to
        // an unsigned size.
        if (i < 0 || static_cast<std::size_t>(i) >= profile->failures.size()) {
            throw KindsError("No failure of index " + std::to_string(i));
        }
        const std::string& failure = profile->failures[static_cast<std::size_t>(i)];
        *text = failure.data();
        *length = failure.size();
    });
}

}  // extern "C"
