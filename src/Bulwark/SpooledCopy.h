// The copy of what a source that cannot be read twice (a pipe, a FIFO, a device) gave while
// it was counted, for the line pass to read: in memory up to a size, beyond it in an unnamed
// temporary file that vanishes with the copy.
#ifndef TARNWICK_BULWARK_SPOOLEDCOPY_H
#define TARNWICK_BULWARK_SPOOLEDCOPY_H

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwick {

class SpooledCopy {
  public:
    explicit SpooledCopy(std::size_t memory) : m_memory(memory) {}
    SpooledCopy(const SpooledCopy&) = delete;
    SpooledCopy& operator=(const SpooledCopy&) = delete;
    ~SpooledCopy() { Clear(); }

    // Adds bytes of the source that source names; false when they could not be written to
    // the temporary file. Traps when the temporary file cannot be made, naming its folder.
    bool Keep(const char* bytes, std::size_t size, const std::string& source);
    // Whether the copy went to the temporary file.
    bool InFile() const { return m_file >= 0; }
    // The temporary file's descriptor, moved back to its start; -1 when that fails.
    int Rewound() const;
    // The copy kept in memory, when it is not InFile().
    std::string_view Memory() const { return m_kept; }
    // Drops the copy and its memory.
    void Clear();

  private:
    std::string m_kept;
    int m_file = -1;
    std::size_t m_memory;
};

}  // namespace tarnwick

#endif
