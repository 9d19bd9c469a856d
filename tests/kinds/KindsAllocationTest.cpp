// The kinds library's barrier when memory runs out: each allocation of a failing call fails in
// turn, the message's own copy included, and every run returns -1 with a message kept, never
// std::terminate out of the barrier's catch.
#include <gtest/gtest.h>

#include <string>

#include "reliability/AllocationHooks.h"
#include "support/OutputCapture.h"
#include "tarnwick/kinds.h"

namespace {

using tarnwick::testing::AllocationFailureFired;
using tarnwick::testing::ArmAllocationFailure;
using tarnwick::testing::Capture;
using tarnwick::testing::DisarmAllocationFailure;

TEST(KindsAllocationTest, AFailureStillFailsWhenItsMessageFindsNoMemory) {
    TarnwickKinds* model = nullptr;
    ASSERT_EQ(TarnwickKindsOpen(nullptr, &model), 0) << TarnwickKindsLastError();
    // A message longer than a string keeps without allocating.
    const std::string message = "No kind of index 1234567890";
    for (bool lasting : {false, true}) {
        bool fired = true;
        for (long failAt = 0; fired; ++failAt) {
            int status = 0;
            const auto output = Capture([&] {
                const char* id = nullptr;
                ArmAllocationFailure(failAt, lasting);
                status = TarnwickKindsDescribe(model, 1234567890, &id, nullptr);
                fired = AllocationFailureFired();
                DisarmAllocationFailure();
            });
            EXPECT_EQ(status, -1) << failAt;
            const std::string kept = TarnwickKindsLastError();
            EXPECT_TRUE(kept == message || kept == "Out of memory") << failAt << ": " << kept;
            EXPECT_TRUE(output.err == message + "\n" || output.err == "Out of memory\n")
                << failAt << ": " << output.err;
        }
    }
    TarnwickKindsClose(&model);
}

}  // namespace
