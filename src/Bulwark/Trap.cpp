#include "Bulwark/Trap.h"

#include <iostream>

#include "Bulwark/Console.h"

namespace tarnwick {

namespace {

// The unit a check is reported from: the file name without folder and extension, with the
// foundation's files marked by their folder ("Bulwark\SmartString").
std::string SourceUnit(const std::string& path) {
    const std::string::size_type slash = path.find_last_of("/\\");
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string unit = file.substr(0, file.find('.'));
    if (slash != std::string::npos) {
        const std::string folder = path.substr(0, slash);
        const std::string::size_type parent = folder.find_last_of("/\\");
        const std::string folderName =
            parent == std::string::npos ? folder : folder.substr(parent + 1);
        if (folderName == "Bulwark") {
            return "Bulwark\\" + unit;
        }
    }
    return unit;
}

}  // namespace

TrapException::TrapException(const char* sourceFile, int line)
    : m_location("File: " + SourceUnit(sourceFile) + ", Line: " + std::to_string(line)) {}

void TrapMessage::Append(const char* text) {
    if (text != nullptr) {
        m_console += text;
        m_text += text;
    }
}

void TrapMessage::Append(const std::string& text) {
    m_console += text;
    m_text += text;
}

void TrapMessage::Append(char character) {
    m_console += character;
    m_text += character;
}

void TrapMessage::Append(double number) {
    m_console += DefaultFormat(number);
    m_text += FormatNumber("%lf", number);
}

void TrapMessage::Append(long long number) {
    const std::string text = std::to_string(number);
    m_console += text;
    m_text += text;
}

void Trap(const char* sourceFile, int line, const TrapMessage& message) {
    std::cerr << message.GetConsoleText() << std::endl;
    TrapException trap(sourceFile, line);
    trap.SetMessage(message.GetText());
    throw trap;
}

void ReportDestructorError(const std::string& text) noexcept {
    try {
        std::cerr << "ERROR: " << text << std::endl;
    } catch (...) {
        // Standard error itself refused the line; a destructor has nowhere else to say it.
    }
}

}  // namespace tarnwick
