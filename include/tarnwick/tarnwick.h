/*
 * Tarnwick: categorises short text fields with a naive Bayes network.
 *
 * A host creates an engine, gives it a network definition (a file or the
 * same text as a parameter), and then analyses test-result strings, trains
 * the engine from a sample file, or evaluates a whole test file.
 *
 * Common rules for every function:
 *   - The return value is 0 on success and -1 on failure; nothing else.
 *   - A failure detected inside the library writes one message to standard
 *     error (it may span several lines) before -1 is returned. The argument
 *     checks named under each function return -1 without any output.
 *   - Progress displays, warnings and summaries go to standard output.
 *   - Texts are zero-terminated 8-bit strings. The library copies them and
 *     never keeps, changes or frees caller memory.
 *   - An engine serves one call at a time; separate engines share nothing
 *     and may be used from separate threads.
 *   - After a failure the engine stays valid: use it again or destroy it.
 *   - A file that opens but cannot be read to its end fails with
 *     "Cannot read file: <path>"; a line longer than 1 GiB (an endless
 *     source such as /dev/zero) with "Line too long in file: <path>".
 */
#ifndef TARNWICK_TARNWICK_H
#define TARNWICK_TARNWICK_H

#if defined(__GNUC__)
#define TARNWICK_API __attribute__((visibility("default")))
#else
#define TARNWICK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Creates an engine and stores its handle in *engine.
 *   engine: the caller's handle variable. A null pointer returns -1 at once.
 * Returns 0 with *engine set. When no memory can be obtained for the engine,
 * *engine is set to null and 0 is returned: check the handle. When building
 * the engine fails, *engine is left unchanged and -1 is returned.
 * The engine is owned by the library until DestroyBayesianEngine.
 */
TARNWICK_API int CreateBayesianEngine(void** engine);

/*
 * Destroys the engine whose handle is in *engine and frees all it holds.
 *   engine: the caller's handle variable. A null pointer returns -1 at once;
 *           a variable holding null returns 0 and does nothing.
 * *engine keeps its old value, which must not be passed again.
 */
TARNWICK_API int DestroyBayesianEngine(void** engine);

/*
 * Loads the network definition file at path into the engine, replacing the
 * network it held.
 *   engine, path: null returns -1 at once.
 * Fails with "Cannot open file: <path>" or any message of the definition
 * format. A failed load leaves the network as far as the loading got.
 */
TARNWICK_API int InitializeThruFile(void* engine, const char* path);

/*
 * Loads a network definition given as text, exactly as InitializeThruFile
 * loads the contents of a file.
 *   engine, definition: null returns -1 at once.
 */
TARNWICK_API int InitializeThruParam(void* engine, const char* definition);

/*
 * Analyses one test-result string: one character per test of the network,
 * in the order of the definition's test lines, "-" for a test not observed;
 * "." may stand anywhere and is ignored.
 *   letters:  receives the first character of each hypothesis state's name,
 *             ranked by decreasing confidence (ties in definition order);
 *             no terminating zero is written.
 *   values:   receives each state's confidence, in the same order.
 *   capacity: in, the number of elements both arrays can take; out, the
 *             number of states written.
 * Any null argument returns -1 at once. When the capacity is smaller than
 * the number of states, -1 is returned without output and nothing is
 * written. An analysis failure (for example "Network has not been
 * initialized yet") returns -1 and writes nothing to the arrays.
 */
TARNWICK_API int Analyze(void* engine, const char* results, char* letters,
                         double* values, int* capacity);

/*
 * Trains the engine: reads the definition file, counts every ";TESTS" line
 * of the sample file, writes the trained network file (definition, counts,
 * probabilities, DP and CP values) and loads it, so that the engine is ready
 * for analysis. Progress and a summary go to standard output.
 *   engine: null returns -1 at once. A null path is taken as the empty path.
 * A trained file that names the same file as an input is refused with
 * "Cannot overwrite input file: <path>"; a failed write with
 * "Cannot write file: <path>".
 */
TARNWICK_API int Train(void* engine, const char* definitionFile,
                       const char* sampleFile, const char* trainedFile);

/*
 * Evaluates a test file: copies it into the result file, adds after every
 * ";TESTS" line a verdict (";OK" or ";ERROR") with the full ranking, and ends
 * with the accuracy, which is also written to standard output with a
 * progress display.
 *   engine: null returns -1 at once. A null path is taken as the empty path.
 * A result file that names the test file is refused with
 * "Cannot overwrite input file: <path>"; a failed write with
 * "Cannot write file: <path>".
 */
TARNWICK_API int AnalyzeFile(void* engine, const char* testFile,
                             const char* resultFile);

#ifdef __cplusplus
}
#endif

#endif /* TARNWICK_TARNWICK_H */
