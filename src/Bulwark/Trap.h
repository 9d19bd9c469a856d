// The one way of failing: a message line on standard error, then a TrapException
// that carries the same message and the place of the check.
#ifndef TARNWICK_BULWARK_TRAP_H
#define TARNWICK_BULWARK_TRAP_H

#include <string>
#include <type_traits>

namespace tarnwick {

class TrapException {
  public:
    // Fills the location from the check's source file and line; the message is set afterwards.
    TrapException(const char* sourceFile, int line);

    const std::string& GetMessage() const { return m_message; }
    const std::string& GetLocation() const { return m_location; }
    void SetMessage(const std::string& message) { m_message = message; }

  private:
    std::string m_message;
    std::string m_location;
};

// A trap message composed of pieces. Numbers that are not integers appear in the stream's
// default format on standard error and in "%lf" form inside the exception.
class TrapMessage {
  public:
    template <class... Pieces>
    explicit TrapMessage(const Pieces&... pieces) {
        (Append(pieces), ...);
    }

    const std::string& GetConsoleText() const { return m_console; }
    const std::string& GetText() const { return m_text; }

  private:
    void Append(const char* text);
    void Append(const std::string& text);
    void Append(char character);
    void Append(double number);
    void Append(long long number);

    template <class Piece>
    void Append(const Piece& piece) {
        if constexpr (std::is_integral_v<Piece>) {
            Append(static_cast<long long>(piece));
        } else {
            Append(piece.Std());
        }
    }

    std::string m_console;
    std::string m_text;
};

[[noreturn]] void Trap(const char* sourceFile, int line, const TrapMessage& message);

// Writes "ERROR: " and the text as a line to standard error; never throws.
void ReportDestructorError(const std::string& text) noexcept;

// Runs the guarded work of a destructor: any exception becomes the "ERROR: " line with the
// destructor's fixed text and is not re-thrown.
template <class Work>
void GuardDestructor(const char* fixedText, Work&& work) noexcept {
    try {
        work();
    } catch (...) {
        ReportDestructorError(fixedText);
    }
}

// As GuardDestructor, but a trap is reported with its own message.
template <class Work>
void GuardDestructorReportingTraps(const char* fixedText, Work&& work) noexcept {
    try {
        work();
    } catch (const TrapException& trap) {
        ReportDestructorError(trap.GetMessage());
    } catch (...) {
        ReportDestructorError(fixedText);
    }
}

}  // namespace tarnwick

#define TRAP(...) ::tarnwick::Trap(__FILE__, __LINE__, ::tarnwick::TrapMessage(__VA_ARGS__))

#endif
