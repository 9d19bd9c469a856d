// Runs a call that is expected to trap and compares what the trap left: the exception's
// message and location, and the bytes written to both standard streams.
#ifndef TARNWICK_TESTS_BULWARK_TRAPS_H
#define TARNWICK_TESTS_BULWARK_TRAPS_H

#include <gtest/gtest.h>

#include <string>

#include "Bulwark/Trap.h"
#include "support/OutputCapture.h"

namespace tarnwick::testing {

struct TrapOutcome {
    bool trapped = false;
    std::string message;
    std::string location;
    std::string err;
    std::string out;
};

template <class Call>
TrapOutcome CatchTrap(Call&& call) {
    TrapOutcome outcome;
    const CapturedOutput output = Capture([&] {
        try {
            call();
        } catch (const TrapException& trap) {
            outcome.trapped = true;
            outcome.message = trap.GetMessage();
            outcome.location = trap.GetLocation();
        }
    });
    outcome.err = output.err;
    outcome.out = output.out;
    return outcome;
}

// The call trapped with the message, and the trap's line on standard error was the only
// output: console is the line as written (numbers in the default format), message the text
// inside the exception ("%lf" numbers).
template <class Call>
::testing::AssertionResult TrapsWith(const std::string& message, const std::string& console,
                                     Call&& call) {
    const TrapOutcome outcome = CatchTrap(call);
    if (!outcome.trapped) {
        return ::testing::AssertionFailure()
               << "no trap; standard error: \"" << outcome.err << "\"";
    }
    if (outcome.message != message) {
        return ::testing::AssertionFailure()
               << "message \"" << outcome.message << "\", expected \"" << message << "\"";
    }
    if (outcome.err != console + "\n") {
        return ::testing::AssertionFailure()
               << "standard error \"" << outcome.err << "\", expected \"" << console << "\\n\"";
    }
    if (!outcome.out.empty()) {
        return ::testing::AssertionFailure() << "standard output \"" << outcome.out << "\"";
    }
    return ::testing::AssertionSuccess();
}

// For messages that read the same on the console and in the exception.
template <class Call>
::testing::AssertionResult Traps(const std::string& message, Call&& call) {
    return TrapsWith(message, message, call);
}

// The call ran through and wrote nothing to either stream.
template <class Call>
::testing::AssertionResult RunsQuietly(Call&& call) {
    const TrapOutcome outcome = CatchTrap(call);
    if (outcome.trapped) {
        return ::testing::AssertionFailure() << "trapped: \"" << outcome.message << "\"";
    }
    if (!outcome.err.empty() || !outcome.out.empty()) {
        return ::testing::AssertionFailure() << "standard error \"" << outcome.err
                                             << "\", standard output \"" << outcome.out << "\"";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace tarnwick::testing

#endif
