// WriteConfidence against printf's "%.4g", which the result file's verdict lines are written
// with: the edges of its own rounding (powers of ten, rounding up to the next one, halves),
// the values it leaves to the library, and a dense sweep of what a ranking gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "Bulwark/Console.h"

namespace tarnwick {
namespace {

std::string Printed(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

std::string Written(double value) {
    char text[kConfidenceRoom];
    return std::string(text, WriteConfidence(text, value));
}

TEST(WriteConfidenceTest, WritesWhatPrintfWritesAtTheEdges) {
    const double values[] = {0.0,
                             1.0,
                             0.5,
                             0.25,
                             0.125,
                             0.0625,
                             0.03125,
                             0.015625,
                             0.0078125,
                             0.00390625,
                             0.001953125,
                             0.001,
                             0.01,
                             0.1,
                             0.0012345,
                             0.00123456,
                             0.099995,
                             0.0999949999,
                             0.0099995,
                             0.00999949,
                             0.99995,
                             0.9999499999,
                             0.999951,
                             0.12345,
                             0.12355,
                             0.1000001,
                             0.0010000001,
                             0.00099999999,
                             0.0005,
                             1e-300,
                             1.5,
                             -0.25,
                             123.456,
                             std::nextafter(0.1, 0.0),
                             std::nextafter(0.01, 0.0),
                             std::nextafter(0.001, 0.0),
                             std::nextafter(1.0, 0.0),
                             std::nan(""),
                             INFINITY};
    for (const double value : values) {
        EXPECT_EQ(Printed(value), Written(value)) << "value " << value;
    }
}

TEST(WriteConfidenceTest, WritesWhatPrintfWritesForConfidences) {
    std::mt19937_64 random(14);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    for (int i = 0; i < 200000; ++i) {
        // Uniform values, and values spread evenly over the decades down to 0.001.
        const double values[] = {uniform(random), std::pow(10.0, -3.0 * uniform(random))};
        for (const double value : values) {
            ASSERT_EQ(Printed(value), Written(value)) << "value " << value;
        }
    }
    // Every four-digit value of each decade and the doubles next to its halves.
    for (int digits = 1000; digits <= 10000; ++digits) {
        for (const double scale : {1e-4, 1e-5, 1e-6}) {
            const double half = (digits + 0.5) * scale;
            for (const double value :
                 {digits * scale, half, std::nextafter(half, 0.0), std::nextafter(half, 1.0)}) {
                ASSERT_EQ(Printed(value), Written(value)) << "value " << value;
            }
        }
    }
}

}  // namespace
}  // namespace tarnwick
