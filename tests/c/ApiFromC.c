/* Drives every exported function from C: the header compiles as C99 and the library
 * answers a C host as it answers any other. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tarnwick/tarnwick.h"

/* Raised by CHECK and read by main, which turns it into the exit status. */
static int failures = 0;

/* Reports and carries on, so one run shows more than the first failure. The do-while wrapper makes
   it a single statement that is also correct in an unbraced if. */
#define CHECK(condition)                                                            \
    do {                                                                            \
        if (!(condition)) {                                                         \
            fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                             \
        }                                                                           \
    } while (0)

static const char kDefinition[] =
    "H = \"Kind\" A, N\n"
    "T1 = \"Starts with a digit\" y, n\n"
    "P(H=A) = 0.6\nP(H=N) = 0.4\n"
    "P(T1=y|H=A) = 0.1\nP(T1=n|H=A) = 0.9\nP(T1=y|H=N) = 0.7\nP(T1=n|H=N) = 0.3\n";

/* The confidence as inference computes it, so that equality can be exact. */
static double Confidence(double product, double others) {
    /* For y the products are 0.28 for N and 0.06 for A, so N gets 1 / (1 + 0.06 / 0.28), about
       0.8235. Dividing by the sum instead could round differently and break the exact comparison. */
    return 1.0 / (1.0 + others / product);
}

/* Analyses results and checks the two-state ranking that comes back. */
static void CheckRanking(void* engine, const char* results, char first, double firstValue,
                         char second) {
    /* One slot more than the ranking needs, filled with markers: the third letter must still be x
       afterwards, which shows that nothing is written past the two entries. */
    char letters[3] = {'x', 'x', 'x'};
    double values[3] = {7.0, 7.0, 7.0};
    int capacity = 3;
    CHECK(Analyze(engine, results, letters, values, &capacity) == 0);
    CHECK(capacity == 2);
    CHECK(letters[0] == first);
    CHECK(letters[1] == second);
    CHECK(letters[2] == 'x');
    CHECK(values[0] == firstValue);
    /* The first value is compared exactly; the second is checked through the sum, with a small
       tolerance for rounding. */
    CHECK(values[0] + values[1] > 0.999999 && values[0] + values[1] < 1.000001);
}

/* Reads a whole file into a buffer the caller frees; null when it cannot be read. */
static char* ReadFile(const char* path, long* size) {
    FILE* file = fopen(path, "rb");
    char* text = NULL;
    if (file == NULL) {
        return NULL;
    }
    /* The size is found by seeking to the end, and it is assigned inside the condition because
       malloc needs it below. The second seek returns to the start for reading. */
    if (fseek(file, 0, SEEK_END) == 0 && (*size = ftell(file)) >= 0 &&
        fseek(file, 0, SEEK_SET) == 0) {
        /* The extra byte keeps the request above zero for an empty file, where malloc could
           otherwise return null and look like a failure. */
        text = malloc((size_t)*size + 1);
        if (text != NULL && fread(text, 1, (size_t)*size, file) != (size_t)*size) {
            free(text);
            text = NULL;
        }
    }
    fclose(file);
    return text;
}

static int SameFiles(const char* path, const char* expectedPath) {
    long size = 0;
    long expectedSize = 0;
    char* text = ReadFile(path, &size);
    char* expected = ReadFile(expectedPath, &expectedSize);
    /* Null and size are tested before memcmp, so it never reads beyond the shorter buffer. Two
       unreadable files do not count as equal. */
    const int same = text != NULL && expected != NULL && size == expectedSize &&
                     memcmp(text, expected, (size_t)size) == 0;
    /* Freeing null does nothing, so both calls are right even when a read failed. */
    free(text);
    free(expected);
    return same;
}

/* Separates two cases: a null address of the handle is refused, while the address of a null handle
   is accepted for destruction. */
static void CheckLifecycle(void) {
    void* engine = NULL;
    CHECK(CreateBayesianEngine(NULL) == -1);
    CHECK(DestroyBayesianEngine(NULL) == -1);
    CHECK(DestroyBayesianEngine(&engine) == 0);
    CHECK(CreateBayesianEngine(&engine) == 0);
    CHECK(engine != NULL);
    CHECK(DestroyBayesianEngine(&engine) == 0);
}

static void CheckAnalysis(void* engine) {
    const double ay = 0.6 * 0.1;
    const double ny = 0.4 * 0.7;
    /* Room for one entry where the network has two states; the markers reveal any write by a
       refused call. */
    char letters[1] = {'x'};
    double values[1] = {7.0};
    int capacity = 1;

    /* This has to come first, while the engine holds no network; the same string is accepted right
       after initialisation. */
    CHECK(Analyze(engine, "y", letters, values, &capacity) == -1);
    CHECK(InitializeThruParam(engine, kDefinition) == 0);
    CheckRanking(engine, "y", 'N', Confidence(ny, ay), 'A');
    CHECK(InitializeThruFile(engine, TARNWICK_FIXTURES "/kind.def") == 0);
    /* The dot is ignored, so the ranking is that of a plain y. */
    CheckRanking(engine, ".y", 'N', Confidence(ny, ay), 'A');

    /* Too little room: refused, and nothing is written. */
    CHECK(Analyze(engine, "y", letters, values, &capacity) == -1);
    CHECK(capacity == 1);
    CHECK(letters[0] == 'x' && values[0] == 7.0);

    CHECK(InitializeThruFile(engine, TARNWICK_FIXTURES "/none.def") == -1);
    CHECK(InitializeThruParam(engine, NULL) == -1);
}

static void CheckTrainingAndEvaluation(void* engine) {
    const char* const trained = TARNWICK_OUTPUT "/c-trained.net";
    const char* const result = TARNWICK_OUTPUT "/c-result.txt";

    CHECK(Train(engine, TARNWICK_FIXTURES "/worked/definition.def",
                TARNWICK_FIXTURES "/worked/samples.txt", trained) == 0);
    /* The trained probabilities 0.999 and 0.5 under uniform priors. */
    CheckRanking(engine, "-0", 'A', Confidence(0.5 * 0.999, 0.5 * 0.5), 'B');
    /* Samples that do not exist give -1 to a C host as well, even with an engine that has just
       trained. */
    CHECK(Train(engine, TARNWICK_FIXTURES "/worked/definition.def",
                TARNWICK_FIXTURES "/worked/none.txt", trained) == -1);

    /* Brings back the network that the expected evaluation file belongs to, in place of the
       trained one. */
    CHECK(InitializeThruFile(engine, TARNWICK_FIXTURES "/kind.def") == 0);
    CHECK(AnalyzeFile(engine, TARNWICK_FIXTURES "/three-lines.tests", result) == 0);
    CHECK(SameFiles(result, TARNWICK_FIXTURES "/three-lines.expected"));
    /* The result file exists by now and is named as both input and output, which is refused. */
    CHECK(AnalyzeFile(engine, result, result) == -1);
    CHECK(AnalyzeFile(NULL, TARNWICK_FIXTURES "/three-lines.tests", result) == -1);
}

int main(void) {
    void* engine = NULL;
    CheckLifecycle();
    /* The remaining checks need an engine, so this ends the program instead of counting a failure. */
    if (CreateBayesianEngine(&engine) != 0 || engine == NULL) {
        fprintf(stderr, "no engine\n");
        return 1;
    }
    CheckAnalysis(engine);
    CheckTrainingAndEvaluation(engine);
    CHECK(DestroyBayesianEngine(&engine) == 0);
    /* The nonzero exit status is what tells the test runner that a check failed. */
    if (failures != 0) {
        fprintf(stderr, "%d checks failed\n", failures);
        return 1;
    }
    return 0;
}
