// A CSV input profiled on several threads. This thread reads the input (a file, a pipe or
// standard input) once and cuts it after line breaks into parts; other threads profile the
// parts as if each began a record; this thread adds their columns to the profile in the
// input's order, so that the profile is the one reading the input on one thread makes. A part
// after one whose last record stays open did not begin a record: it is read again, on this
// thread, from where that record began.
#ifndef TARNWICK_KINDS_THREADEDREAD_H
#define TARNWICK_KINDS_THREADEDREAD_H

#include <cstddef>
#include <string>

#include "kinds/csv/CsvReader.h"
#include "kinds/profile/PartSink.h"

namespace tarnwick::kinds {

namespace csv {
class Source;
}

class ThreadedRead {
  public:
    // The parts, their values counted and the bytes carried between them take about memory
    // bytes; partBytes 0: parts as large as that allows, up to 1 MiB.
    ThreadedRead(PartSink& profile, unsigned threads, std::size_t partBytes, std::size_t memory);
    CsvFigures Run(csv::Source& source, const std::string& name, const CsvOptions& options);

  private:
    PartSink& m_profile;
    unsigned m_threads;
    std::size_t m_partBytes;
    std::size_t m_memory;
};

}  // namespace tarnwick::kinds

#endif
