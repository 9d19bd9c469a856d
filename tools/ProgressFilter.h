// Drops the library's progress displays from its standard output: runs of backspaces followed
// by "Line: n / m", which overwrite each other on a terminal and are noise anywhere else.
#ifndef TARNWICK_TOOLS_PROGRESSFILTER_H
#define TARNWICK_TOOLS_PROGRESSFILTER_H

#include <string>
#include <string_view>

namespace tarnwick_tool {

// Fed the output of one library call in pieces of any size, it passes on everything but the
// displays and the one line end that closes the last of them. A display is only recognised
// where one can stand: at the start of the output, after a line end or after another display.
// What it drops goes to displays when one is given, so that a caller can show the displays
// apart from the text.
class ProgressFilter {
  public:
    explicit ProgressFilter(std::string* displays = nullptr) : m_displays(displays) {}

    void Feed(std::string_view piece, std::string& kept);
    // The end of the output: a display still being read is dropped if it is whole.
    void Finish(std::string& kept);

  private:
    enum class Phase { Text, Backspaces, Word, Line, Separator, Total };

    void Take(char c, std::string& kept);
    bool Extends(char c);
    void DropDisplay();
    void GiveUp(std::string& kept);

    std::string* m_displays;
    Phase m_phase = Phase::Text;
    std::string m_pending;  // the display read so far
    std::size_t m_matched = 0;
    bool m_atLineStart = true;
    bool m_afterDisplay = false;
};

}  // namespace tarnwick_tool

#endif
