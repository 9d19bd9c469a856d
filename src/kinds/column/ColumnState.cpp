// A column's state as bytes, to carry it to another process: its name, the sums beyond the kept
// values, the counts and the kept values with their counts, in the order first seen, then the
// statistics of what the kept values cannot tell. The format tag, the length and a CRC-64 of the
// rest come first, so that a state cut short (an interrupted transfer) or damaged is refused before
// any of it is read.
#include <array>

#include "kinds/base/KindsError.h"
#include "kinds/base/Text.h"
#include "kinds/column/Column.h"
#include "kinds/column/StateBytes.h"

namespace tarnwick::kinds {

namespace {

using state::Put;
using state::Take;

constexpr std::string_view kSavedMagic = "TWKC5";
constexpr std::string_view kSavedFamily = "TWKC";
constexpr std::size_t kHeader = kSavedMagic.size() + 16;

// CRC-64 of ECMA-182, reflected (as xz computes it): every burst of up to 64 flipped bits
// changes it.
std::uint64_t Crc64(std::string_view bytes) {
    static const auto table = [] {
        std::array<std::uint64_t, 256> entries{};
        for (std::uint64_t i = 0; i < 256; ++i) {
            std::uint64_t crc = i;
            for (int bit = 0; bit < 8; ++bit) {
                crc = (crc >> 1) ^ ((crc & 1) != 0 ? 0xC96C5795D7870F42ULL : 0);
            }
            entries[i] = crc;
        }
        return entries;
    }();
    std::uint64_t crc = ~std::uint64_t{0};
    for (const char byte : bytes) {
        crc = table[(crc ^ static_cast<unsigned char>(byte)) & 0xff] ^ (crc >> 8);
    }
    return ~crc;
}

}  // namespace

const std::string& Column::Save() {
    m_saved.assign(kSavedMagic);
    m_saved.resize(kHeader);
    Put(m_saved, m_model.Fingerprint());
    Put(m_saved, m_overflow.top.size());
    Put(m_saved, m_name.size());
    m_saved += m_name;
    for (std::size_t k = 0; k < m_overflow.top.size(); ++k) {
        Put(m_saved, m_overflow.top[k]);
        // A sum past 64 bits (past 2^44 values beyond the kept ones) has no place in the format.
        if (m_overflow.mass[k] >> 64 != 0) {
            throw KindsError("The column's sums are too large for its saved state");
        }
        Put(m_saved, static_cast<std::uint64_t>(m_overflow.mass[k]));
    }
    Put(m_saved, m_values);
    Put(m_saved, m_empty);
    Put(m_saved, m_capped ? 1 : 0);
    Put(m_saved, m_overflowValues);
    Put(m_saved, m_sampledValues);
    Put(m_saved, m_distinct.Size());
    for (const Entry& entry : m_distinct.Entries()) {
        Put(m_saved, entry.count);
        Put(m_saved, entry.length);
        m_saved += ValueOf(entry);
    }
    m_statistics.Save(m_saved);
    std::string header(kSavedMagic);
    const std::string_view payload = std::string_view(m_saved).substr(kHeader);
    Put(header, payload.size());
    Put(header, Crc64(payload));
    m_saved.replace(0, kHeader, header);
    return m_saved;
}

void Column::Load(std::string_view bytes) {
    if (bytes.substr(0, kSavedMagic.size()) != kSavedMagic) {
        const std::string_view tag = bytes.substr(0, kSavedMagic.size());
        if (bytes.size() >= kSavedMagic.size() &&
            tag.substr(0, kSavedFamily.size()) == kSavedFamily) {
            throw KindsError("Column state of format " + std::string(tag) +
                             "; this library reads format " + std::string(kSavedMagic));
        }
        throw KindsError("Not a saved column state");
    }
    bytes.remove_prefix(kSavedMagic.size());
    if (bytes.size() < 16) {
        throw KindsError(
            "Column state is cut short: " + std::to_string(bytes.size() + kSavedMagic.size()) +
            " bytes, less than its header");
    }
    const std::uint64_t length = Take(bytes);
    const std::uint64_t crc = Take(bytes);
    if (bytes.size() != length) {
        throw KindsError(
            bytes.size() < length
                ? "Column state is cut short: " + std::to_string(kHeader + bytes.size()) +
                      " of its " + std::to_string(kHeader + length) + " bytes"
                : "Column state has " + std::to_string(bytes.size() - length) +
                      " bytes beyond its end");
    }
    if (Crc64(bytes) != crc) {
        throw KindsError("Column state is damaged: its checksum does not match");
    }
    if (Take(bytes) != m_model.Fingerprint() || Take(bytes) != m_overflow.top.size()) {
        throw KindsError("The column state is of another kinds model");
    }
    // Read whole before anything is added, so that bad bytes change nothing.
    Column loaded(m_model);
    const std::uint64_t nameSize = Take(bytes);
    if (nameSize > bytes.size()) {
        throw KindsError("Column state is cut short or malformed");
    }
    loaded.Name(bytes.substr(0, nameSize));
    bytes.remove_prefix(nameSize);
    for (std::size_t k = 0; k < loaded.m_overflow.top.size(); ++k) {
        loaded.m_overflow.top[k] = Take(bytes);
        loaded.m_overflow.mass[k] = Take(bytes);
    }
    loaded.m_values = Take(bytes);
    loaded.m_empty = Take(bytes);
    loaded.m_capped = Take(bytes) != 0;
    loaded.m_overflowValues = Take(bytes);
    loaded.m_sampledValues = Take(bytes);
    const std::uint64_t entries = Take(bytes);
    std::uint64_t kept = 0;
    for (std::uint64_t e = 0; e < entries; ++e) {
        const std::uint64_t count = Take(bytes);
        const std::uint64_t size = Take(bytes);
        if (size > bytes.size() || loaded.m_distinct.Size() == kMaximumDistinct || count == 0 ||
            loaded.m_distinct.Bytes() + size > kMaximumKeptBytes) {
            throw KindsError("Column state is cut short or malformed");
        }
        const std::string_view value = bytes.substr(0, size);
        const std::uint64_t hash = HashBytes(value);
        std::size_t slot = 0;
        if (loaded.m_distinct.Find(value, hash, slot) != nullptr) {
            throw KindsError("Column state is malformed");
        }
        loaded.m_distinct.Keep(value, hash, count, slot);
        bytes.remove_prefix(size);
        kept += count;
    }
    loaded.m_statistics.Load(bytes);
    if (!loaded.m_statistics.Counts(loaded.m_empty, loaded.m_overflowValues) || !bytes.empty() ||
        kept + loaded.m_overflowValues != loaded.m_values ||
        loaded.m_sampledValues > loaded.m_overflowValues) {
        throw KindsError("Column state is malformed");
    }
    Merge(loaded);
}

}  // namespace tarnwick::kinds
