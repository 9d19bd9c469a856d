#include "kinds/profile/PartRows.h"

#include "kinds/base/KindsError.h"
#include "kinds/base/Text.h"

namespace tarnwick::kinds {

void PartRows::Header(const std::vector<std::string_view>&) {
    throw KindsError("A part of the input kept as rows has no header");
}

void PartRows::Row(const std::vector<std::string_view>& fields) {
    for (const std::string_view field : fields) {
        const std::string_view trimmed = TrimBlanks(field);
        // A part is far below 4 GiB: a reading holds a share of the memory at a time.
        m_fields.push_back({static_cast<std::uint32_t>(m_bytes.size()),
                            static_cast<std::uint32_t>(trimmed.size())});
        m_bytes.append(trimmed);
    }
    m_rowEnds.push_back(m_fields.size());
    m_width = std::max(m_width, fields.size());
}

}  // namespace tarnwick::kinds
