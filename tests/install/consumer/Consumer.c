/* A tiny host: loads a network from text, analyses one string, prints the top state. */
#include <stdio.h>
#include <tarnwick/tarnwick.h>

int main(void) {
    static const char definition[] =
        "H = \"Kind\" A, N\nT1 = \"Starts with a digit\" y, n\n"
        "P(H=A) = 0.6\nP(H=N) = 0.4\n"
        "P(T1=y|H=A) = 0.1\nP(T1=n|H=A) = 0.9\nP(T1=y|H=N) = 0.7\nP(T1=n|H=N) = 0.3\n";
    void* engine = NULL;
    char letters[2];
    double values[2];
    /* Goes in as the room in both arrays, one place for each state of H. */
    int capacity = 2;
    if (CreateBayesianEngine(&engine) != 0 || engine == NULL) {
        return 1;
    }
    /* Analyze runs only on a loaded network. For "y", Bayes' rule gives N 0.28 / (0.06 + 0.28),
       about 0.8235. */
    const int analysed = InitializeThruParam(engine, definition) == 0 &&
                         Analyze(engine, "y", letters, values, &capacity) == 0;
    /* Destroyed before the result is tested, so both ways out release it. */
    DestroyBayesianEngine(&engine);
    if (!analysed) {
        return 1;
    }
    printf("%c %.4f\n", letters[0], values[0]);
    return 0;
}
