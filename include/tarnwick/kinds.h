/*
 * Longer than the 350 lines a source file keeps to: a host includes this one
 * header for the whole kinds library, and each function's documentation
 * stands beside its declaration, as in tarnwick.h.
 */
/*
 * Tarnwick kinds: names the kind of short text values (a country code, an
 * e-mail address, a date, ...) and of whole columns of them, with a model of
 * named kinds trained by libTarnwick.
 *
 * A host opens a model folder (the shipped one, or one of its own), then
 * classifies single values, or feeds the values of a column to a column
 * accumulator and asks it for the column's kind, or profiles a whole CSV
 * file. A column whose values are not predominantly one kind has no kind.
 *
 * Common rules for every function (those of tarnwick.h where it fixes one):
 *   - The return value is 0 on success and -1 on failure; nothing else
 *     (TarnwickKindsLastError and TarnwickKindsVersion return texts).
 *   - A failure writes one message to standard error and keeps it for the
 *     calling thread: TarnwickKindsLastError returns it until the thread's
 *     next failure. (A trained file that libTarnwick's loader refuses: the
 *     loader's own line comes first, then the message naming the model.) Null arguments return -1 without any output, with the
 *     message "Null argument" kept. Every index is checked: one out of range
 *     fails with "No <what> of index <i>".
 *   - After a failure, every out-parameter holds what it held before the
 *     call: nothing is written (only the arrays of TarnwickKindsClassifyMany
 *     may hold the rankings of values before the point where memory ran out).
 *   - Create and open functions take the caller's handle variable and set it
 *     only on success. Destroy and close functions take the same variable,
 *     free what it holds and set it to null; a variable holding null does
 *     nothing and returns 0; a null pointer to the variable returns -1.
 *     (tarnwick.h's DestroyBayesianEngine leaves its variable as it was.)
 *   - Indexes (of kinds, tests, columns, distinct and example values) and
 *     capacities are int; lengths are size_t; counts of values uint64_t.
 *   - Options structs begin with their size: set it to sizeof the struct of
 *     the header the host is built with, so that later versions can add
 *     fields at their end. A size smaller than the first version's struct or
 *     larger than this library's fails.
 *   - Values are byte strings with a length (they may hold zero bytes);
 *     other texts are zero-terminated. The library copies what it is given
 *     and never keeps, changes or frees caller memory. Texts it returns stay
 *     valid as long as the object that returned them and until that object's
 *     next call; a model's texts that depend on a value (TarnwickKindsResults)
 *     until the calling thread's next call of a model function.
 *   - Threads: a model is only read once opened, so any number of threads
 *     may use one model at once (classify, explain, make columns, profile).
 *     A column or a profile is used by one thread at a time; separate ones
 *     share nothing, even of one model. Columns and profiles belong to the
 *     model they were made from and must be destroyed before it.
 *   - Nothing is written to standard output, but by TarnwickKindsBuild, which
 *     trains with libTarnwick's Train and shows its progress, warnings and
 *     summary there as Train does.
 */
#ifndef TARNWICK_KINDS_H
#define TARNWICK_KINDS_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define TARNWICK_KINDS_API __attribute__((visibility("default")))
#else
#define TARNWICK_KINDS_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A model of kinds, a column accumulator and a CSV profile: opaque. */
typedef struct TarnwickKinds TarnwickKinds;
typedef struct TarnwickColumn TarnwickColumn;
typedef struct TarnwickProfile TarnwickProfile;

/* The kind index that stands for "no kind" in every result. */
#define TARNWICK_NO_KIND (-1)

/*
 * The message of the calling thread's last failure, "" before any. Never
 * null; valid until the thread's next call of this library.
 */
TARNWICK_KINDS_API const char* TarnwickKindsLastError(void);

/*
 * The version of this library ("1.0.0"), the version of the Tarnwick
 * project it belongs to. Never null; a static text.
 */
TARNWICK_KINDS_API const char* TarnwickKindsVersion(void);

/*
 * Opens the model folder at path (a manifest.tsv, the trained network and
 * the lists it names) and stores the model in *model.
 *   folder: null or "" opens the shipped model: the folder
 *           share/tarnwick/kinds beside the library's own lib folder.
 * Fails with a message naming the folder and what is wrong (missing,
 * of another format version, incomplete); *model is then left unchanged.
 * Each file of the folder, as each FILE TarnwickKindsBuild reads, is read
 * once within 1 MiB a line ("Line <n> of <path> is longer than 1048576
 * bytes") and 64 MiB a file ("<path> is longer than 67108864 bytes").
 */
TARNWICK_KINDS_API int TarnwickKindsOpen(const char* folder, TarnwickKinds** model);

/*
 * Closes the model in *model and sets *model to null; a null *model does
 * nothing. Its columns and profiles must be destroyed before.
 */
TARNWICK_KINDS_API int TarnwickKindsClose(TarnwickKinds** model);

/* The number of kinds of the model (the background of no kind not counted). */
TARNWICK_KINDS_API int TarnwickKindsCount(const TarnwickKinds* model, int* count);

/*
 * The id ("country-alpha2") and readable name ("ISO 3166-1 alpha-2 country
 * code") of kind index 0 <= kind < count. Either output may be null. Both
 * texts stay valid as long as the model.
 */
TARNWICK_KINDS_API int TarnwickKindsDescribe(const TarnwickKinds* model, int kind,
                                             const char** id, const char** name);

/* The index of the kind with this id, or TARNWICK_NO_KIND when there is none. */
TARNWICK_KINDS_API int TarnwickKindsFind(const TarnwickKinds* model, const char* id, int* kind);

/*
 * Classifies one value: kinds[i] receives the i-th likeliest kind index
 * (TARNWICK_NO_KIND for the background of no kind) and confidences[i] its
 * confidence; the confidences of all count + 1 entries sum to 1.
 *   capacity: in, the room in both arrays; out, the number written, which
 *             is the smaller of the room and the number of entries.
 * Leading and trailing blanks (spaces, tabs, CR, LF, UTF-8 no-break
 * spaces) of the value are ignored; a value of nothing else has no kind with
 * confidence 1. (A column counts more values as empty: see
 * TarnwickColumnAdd.)
 */
TARNWICK_KINDS_API int TarnwickKindsClassify(TarnwickKinds* model, const char* value,
                                             size_t length, int* kinds, double* confidences,
                                             int* capacity);

/*
 * Classifies count values at once: for value v, its top entries go to
 * kinds[v * top ...] and confidences[v * top ...], as TarnwickKindsClassify
 * writes them (each array holds count * top elements; top >= 1).
 */
TARNWICK_KINDS_API int TarnwickKindsClassifyMany(TarnwickKinds* model, size_t count,
                                                 const char* const* values,
                                                 const size_t* lengths, int top, int* kinds,
                                                 double* confidences);

/*
 * The test-result string of a value for the model's network (one character
 * per test, in the order of TarnwickKindsTest), zero-terminated; "" for a
 * value of blanks only. Valid until the calling thread's next call of a
 * model function.
 */
TARNWICK_KINDS_API int TarnwickKindsResults(TarnwickKinds* model, const char* value,
                                            size_t length, const char** results);

/* The number of tests of the model's network, and the name of test index i. */
TARNWICK_KINDS_API int TarnwickKindsTestCount(const TarnwickKinds* model, int* count);
TARNWICK_KINDS_API int TarnwickKindsTest(const TarnwickKinds* model, int test,
                                         const char** name);

/*
 * Why a value got its kind: for each test of the network, the weight of the
 * value's state of that test for one kind against another, the natural log
 * of the ratio of their probabilities for that state (positive for kind).
 * A test that rules a kind out (a check it fails, a list it is in none of)
 * says so in rules: 1 when it rules out kind, 2 when it rules out against,
 * 3 for both; such a test's weight is still the ratio of probabilities.
 */
typedef struct TarnwickKindsWeight {
    int test;      /* the test's index (TarnwickKindsTest names it) */
    char state;    /* the value's state of the test */
    double weight;
    int rules;
} TarnwickKindsWeight;

/*
 * The weights of a value's tests for kind against against (kind indexes, or
 * TARNWICK_NO_KIND for the background), largest magnitude first, equal ones
 * in test order.
 *   capacity: in, the room in weights; out, the number written (at most the
 *             number of tests).
 * An empty value has no tests to weigh: *capacity becomes 0.
 */
TARNWICK_KINDS_API int TarnwickKindsExplain(TarnwickKinds* model, const char* value,
                                            size_t length, int kind, int against,
                                            TarnwickKindsWeight* weights, int* capacity);

/*
 * Builds a model folder at out from the kinds of the model folder base (null
 * or "": the shipped model) and the user's own:
 *   lists:  "ID=FILE": a closed set, one value a line; membership becomes one
 *           more test, which a value must pass to be of that kind;
 *   values: "ID=FILE": example values of an open kind, one a line;
 *   drops:  ids of base kinds to leave out;
 *   names:  "ID=TEXT": the readable name of a kind.
 * One value in five of a user's kind is held out to measure the model; the
 * others train it with the base's values through libTarnwick's Train. The
 * build is deterministic. Fails naming the kind or file when an id is
 * malformed or given twice, a kind has too few values (at least 20), a file
 * cannot be read, or out cannot be written.
 *   out: a new folder, an empty one or a kinds model folder of this format
 *        holding nothing but a model's files; anything else (a link, a file,
 *        a folder holding other files) is refused, and left as it was. The
 *        model is built in ".NAME.building-XXXXXX" beside out (NAME: out's
 *        last part) and put in out's place in one step only once it is whole:
 *        a failed or killed build leaves out as it was. A killed build's
 *        folder is removed by the next build of out when no live build holds
 *        its marker and it holds nothing but a model's files.
 */
TARNWICK_KINDS_API int TarnwickKindsBuild(const char* base, const char* out,
                                          const char* const* lists, size_t listCount,
                                          const char* const* values, size_t valueCount,
                                          const char* const* drops, size_t dropCount,
                                          const char* const* names, size_t nameCount);

/*
 * The held-out accuracy of kind index kind (TARNWICK_NO_KIND for the
 * background) as the model's build measured it: right of all held-out values.
 */
TARNWICK_KINDS_API int TarnwickKindsAccuracy(const TarnwickKinds* model, int kind,
                                             uint64_t* right, uint64_t* all);

/* A column's kind and figures, as TarnwickColumnFigures gives them. */
typedef struct TarnwickColumnSummary {
    int kind;                 /* the column's kind, or TARNWICK_NO_KIND */
    double share;             /* share of non-empty values whose likeliest kind it is */
    double confidence;        /* the probability that the answer, the kind or no kind, is
                                 right (see TarnwickColumnJudgement) */
    uint64_t values;          /* non-empty values */
    uint64_t empty;           /* empty values (see TarnwickColumnAdd) */
    uint64_t distinct;        /* distinct non-empty values (a lower bound when capped) */
    int distinctCapped;       /* 1 when more distinct values came than are kept */
    int alternatives[2];      /* the two runners-up by share, TARNWICK_NO_KIND for none */
    double alternativeShares[2];
    int examples;             /* how many example values TarnwickColumnExample gives (0-3) */
} TarnwickColumnSummary;

/*
 * A column accumulator of the model. Values are classified once per
 * distinct value, up to the number of distinct values kept, 65,536, so its
 * memory is bounded whatever the number of values. Beyond it, one value in
 * 32, chosen by its bytes alone (so the same in any process and order), is
 * classified as it comes and stands for the others: the figures of such a
 * column (distinctCapped) are estimates from that sample, and which values
 * are kept depends on the order they came in.
 */
TARNWICK_KINDS_API int TarnwickColumnCreate(TarnwickKinds* model, TarnwickColumn** column);
/*
 * Destroys a column made by TarnwickColumnCreate. A column of a profile
 * (TarnwickProfileColumn) is the profile's: it is refused with "A column of
 * a profile is destroyed with its profile (TarnwickProfileDestroy)".
 */
TARNWICK_KINDS_API int TarnwickColumnDestroy(TarnwickColumn** column);

/*
 * Names the column, before its first value: its header text, of length
 * bytes. A name whose words name kinds that have a check or a list ("date",
 * "country", "ip_address", "EmailAddress": the table is in the README) makes
 * them 1000 times likelier for each value; a kind a value's checks or lists
 * rule out stays ruled out. Columns merged or loaded must have the same name,
 * or be empty. Fails with "A column is named before its first value" once a
 * value was added.
 */
TARNWICK_KINDS_API int TarnwickColumnName(TarnwickColumn* column, const char* name,
                                          size_t length);

/*
 * The kinds the column's name names, of this model: up to *capacity go to
 * kinds; *capacity receives how many there are (0 when none or unnamed).
 */
TARNWICK_KINDS_API int TarnwickColumnNamedKinds(const TarnwickColumn* column, int* kinds,
                                                int* capacity);

/*
 * Classifies one value as the column weighs its values, its name's kinds
 * likelier: as TarnwickKindsClassify writes its ranking. Adds nothing.
 */
TARNWICK_KINDS_API int TarnwickColumnClassify(TarnwickColumn* column, const char* value,
                                              size_t length, int* kinds, double* confidences,
                                              int* capacity);

/*
 * Adds a value that occurs count times (count may be 0, which adds nothing).
 * Leading and trailing blanks are ignored. A value that is then nothing, or
 * one of the 13 markers of a missing value, NA N/A n/a NaN nan null NULL
 * None none - -- ? #N/A, exactly so, counts as empty: it has no kind and is
 * not among the column's values. A column counts at most 2^64 - 1 values
 * and as many empty ones; a count past that fails and adds nothing.
 */
TARNWICK_KINDS_API int TarnwickColumnAdd(TarnwickColumn* column, const char* value,
                                         size_t length, uint64_t count);

/*
 * Adds count values packed in one buffer, as hosts that hold a column as one
 * block of bytes have them: value i is bytes[ends[i-1] .. ends[i]) (ends[-1]
 * taken as 0), occurring counts[i] times, or once each when counts is null.
 * The ends must not decrease nor pass the buffer's length, which is
 * ends[count-1]; a bad end adds nothing of the call and fails.
 */
TARNWICK_KINDS_API int TarnwickColumnAddPacked(TarnwickColumn* column, const char* bytes,
                                               const uint64_t* ends, const uint64_t* counts,
                                               size_t count);

/*
 * Adds everything fed to another column of the same model, as if its values
 * had been added after this column's own: merging the columns of a table's
 * partitions, in order, gives the figures of the whole table.
 */
TARNWICK_KINDS_API int TarnwickColumnMerge(TarnwickColumn* column, const TarnwickColumn* from);

/*
 * The column's state as bytes, to carry it to another process:
 * TarnwickColumnSave sets *bytes and *size (valid until the column's next
 * call); TarnwickColumnLoad adds such bytes as TarnwickColumnMerge adds a
 * column. Bytes of another model or format are refused, and so are bytes
 * cut short or damaged: the state begins with its format tag ("TWKC5"), its
 * length and a CRC-64 of the rest, all checked before anything is added
 * ("Column state is cut short: <n> of its <m> bytes", "Column state is
 * damaged: its checksum does not match", "Column state of format TWKC3;
 * this library reads format TWKC5").
 */
TARNWICK_KINDS_API int TarnwickColumnSave(TarnwickColumn* column, const char** bytes,
                                          size_t* size);
TARNWICK_KINDS_API int TarnwickColumnLoad(TarnwickColumn* column, const char* bytes,
                                          size_t size);

/* The column's kind and figures so far; the decision rule is in the README. */
TARNWICK_KINDS_API int TarnwickColumnFigures(TarnwickColumn* column,
                                             TarnwickColumnSummary* summary);

/*
 * How the column was judged. Its values propose a kind (the one of the
 * greatest mean confidence); the column as a whole is then weighed for it
 * against no kind: its codes against the chance that codes of their shape are
 * in the kind's list, the case the list is written in, everyday words repeated
 * as categories, one or two distinct values (which say little but for kinds
 * of a strict check), a header that names things of no kind, shapes the kind
 * does not take. *closest receives the kind weighed (TARNWICK_NO_KIND for an
 * empty column), *probability the probability that the column is of it
 * (calibrated on labelled columns of real tables; the column has the kind
 * when it is at least 0.5), *against the TARNWICK_AGAINST_* bits of what
 * counted against it.
 */
#define TARNWICK_AGAINST_SHARE 1u      /* few of its values have it as their likeliest kind */
#define TARNWICK_AGAINST_CHANCE 2u     /* its codes match the list no more than chance */
#define TARNWICK_AGAINST_DISTINCT 4u   /* one or two distinct values */
#define TARNWICK_AGAINST_HEADER 8u     /* the header names things of no kind */
#define TARNWICK_AGAINST_CATEGORIES 16u /* few everyday words repeated: categories */
#define TARNWICK_AGAINST_SHAPE 32u     /* a shape the kind does not take */
#define TARNWICK_AGAINST_CASE 64u      /* written in another case than the kind's */
#define TARNWICK_AGAINST_REGIONS 128u  /* names of regions, not of towns */
TARNWICK_KINDS_API int TarnwickColumnJudgement(TarnwickColumn* column, int* closest,
                                               double* probability, unsigned* against);

/*
 * Distinct value i of those the column keeps (0 <= i < summary.distinct when
 * not capped, else up to 65,536), in the order first seen, with its count.
 */
TARNWICK_KINDS_API int TarnwickColumnDistinct(TarnwickColumn* column, int i,
                                              const char** value, size_t* length,
                                              uint64_t* count);

/*
 * Example value i (0 <= i < summary.examples): the first distinct values
 * seen; valid until the column's next call.
 */
TARNWICK_KINDS_API int TarnwickColumnExample(TarnwickColumn* column, int i, const char** value,
                                             size_t* length);

/* How a kind's values are ordered for their minimum and maximum. */
#define TARNWICK_ORDER_BYTES 0   /* by their bytes */
#define TARNWICK_ORDER_NUMBER 1  /* as numbers (integer, decimal) */
#define TARNWICK_ORDER_TIME 2    /* in time (date, time, datetime) */
#define TARNWICK_ORDER_VERSION 3 /* by version: runs of digits as numbers */

/* The lists of a column's statistics, read by TarnwickColumnStatisticsEntry. */
#define TARNWICK_LIST_EMPTY_MARKERS 0 /* empty values as spelt ("" for blanks) */
#define TARNWICK_LIST_TOP_VALUES 1    /* the five commonest values */
#define TARNWICK_LIST_SHAPES 2        /* the five commonest shapes ("AAA-9999") */
#define TARNWICK_LIST_SPELLINGS 3     /* dates and times: the three commonest spellings */
#define TARNWICK_LIST_HISTOGRAM 4     /* equal bins from low to high: counts, no text */
#define TARNWICK_LISTS 5

/* A column's statistics beside its kind, as TarnwickColumnStatistics gives them. */
typedef struct TarnwickColumnStats {
    uint64_t values;         /* non-empty values */
    uint64_t empty;          /* empty values */
    uint64_t distinct;       /* distinct non-empty values */
    int distinctEstimated;   /* 1: an estimate within about 2 % (more distinct values came
                                than are kept), 0: exact */
    int order;               /* TARNWICK_ORDER_*: the order of minimum and maximum */
    uint64_t ordered;        /* values read in that order (all of them for bytes, versions) */
    const char* minimum;     /* null when no value reads in the order */
    size_t minimumLength;
    const char* maximum;
    size_t maximumLength;
    double mean;             /* numbers only: mean, sample standard deviation and the */
    double deviation;        /* quartiles, interpolated between the nearest ranks */
    double quartiles[3];
    int quartilesEstimated;  /* 1: read from a sketch, within 1 % of the value (more for
                                numbers of more magnitudes than the column's share of the
                                memory holds) */
    uint64_t shortest;       /* lengths in characters */
    uint64_t longest;
    int topEstimated;        /* 1: the top values are the commonest of those kept */
    char decimalSeparator;   /* numbers only: the commonest, 0 for none */
    char groupSeparator;
    double low;              /* the histogram's range: numbers, or seconds from 1970 for */
    double high;             /* dates and datetimes, of the day for times */
    int entries[TARNWICK_LISTS]; /* the number of entries of each list */
} TarnwickColumnStats;

/*
 * The column's statistics so far, its values ordered as values of kind
 * (TARNWICK_NO_KIND: by their bytes); pass the kind TarnwickColumnFigures
 * gave. Exact while the column keeps all its distinct values; beyond, the
 * distinct count and quartiles are estimates and marked as such, and the
 * mean and deviation are summed as the values come. Merged and loaded
 * columns give the figures of one column fed everything. The texts stay
 * valid until the column's next TarnwickColumnStatistics or destruction.
 */
TARNWICK_KINDS_API int TarnwickColumnStatistics(TarnwickColumn* column, int kind,
                                                TarnwickColumnStats* statistics);

/*
 * Entry i (0 <= i < statistics.entries[list]) of a list of the column's last
 * TarnwickColumnStatistics: its text (empty for the histogram) and count.
 */
TARNWICK_KINDS_API int TarnwickColumnStatisticsEntry(TarnwickColumn* column, int list, int i,
                                                     const char** text, size_t* length,
                                                     uint64_t* count);

/*
 * How a CSV file is read. Zero-initialise, set size to
 * sizeof(TarnwickCsvOptions), then set what differs.
 */
typedef struct TarnwickCsvOptions {
    size_t size;           /* sizeof(TarnwickCsvOptions) */
    char delimiter;        /* 0: sniffed from the first lines (, ; TAB |) */
    int noHeader;          /* 1: the first row is data, columns are named by index */
    uint64_t sampleRows;   /* 0: every row; otherwise the first sampleRows data rows */
    int valuesOnly;        /* 1: columns judged by their values alone, not also by their
                              header (see TarnwickColumnName) */
    const char* encoding;  /* null or "": UTF-8, or UTF-16 or UTF-32 as a byte order mark
                              says; else the name of the encoding to transcode from, as
                              iconv knows it ("latin1", "CP1252", "UTF-16LE") */
    uint64_t skipRows;     /* lines dropped before anything else is read */
    int keepComments;      /* 1: lines beginning with # before the header are data; 0: they
                              are skipped and counted, but for a header whose first
                              column's name begins with #: # followed by a delimiter
                              ("#,name"), or by no blank in a line of several fields that
                              the next line has at least ("#id,name" over "1,Ada") */
    /* Null, or called after each block read from the file with the bytes read of it as
       stored (compressed or not), its size (0 when unknown: a pipe) and the data rows so
       far. A nonzero return stops the reading, which fails with
       "The profile of <path> was stopped". */
    int (*progress)(void* context, uint64_t bytesRead, uint64_t bytesTotal, uint64_t rows);
    void* progressContext; /* passed to progress as it is */
    int threads;           /* 0: as many threads as the cores available; n > 0: n threads
                              (at most 256 are used). Every number gives the same profile;
                              a sample (sampleRows) is read on one. */
    uint64_t memory;       /* 0: 64; else the MiB that the columns (three quarters, in
                              equal shares by the first record's fields) and the reading
                              (a quarter: half for the record, half for the threads' parts)
                              of the profile share; see TarnwickProfileMemory */
} TarnwickCsvOptions;

/* What the reading of a CSV file met, beside the columns. */
typedef struct TarnwickCsvFigures {
    uint64_t rows;             /* data rows profiled */
    uint64_t raggedRows;       /* rows with more or fewer fields than the header */
    uint64_t invalidUtf8;      /* fields that are not valid UTF-8 (profiled as bytes) */
    uint64_t longFields;       /* fields longer than 64 KiB (profiled by their first 64 KiB) */
    uint64_t droppedFields;    /* fields beyond the 4,096th of a row, left out */
    char delimiter;            /* the delimiter used */
} TarnwickCsvFigures;

/* How the file was read before its fields were: see TarnwickProfileInput. */
typedef struct TarnwickCsvInput {
    const char* compression;    /* "gzip", "bzip2", "xz", "zstd", or "" for none; nested
                                   ones joined by + ("gzip+xz"), outermost first */
    const char* encoding;       /* the encoding transcoded from, or "" for none */
    uint64_t skippedRows;       /* lines dropped as options.skipRows asked */
    uint64_t commentLines;      /* lines beginning with # before the header, skipped */
    uint64_t unterminatedLine;  /* 0, or the line where a quote opened that never closed:
                                   the rows before its row are profiled, the rest of the
                                   file, all inside that quote, is not */
    char suggestedDelimiter;    /* when the delimiter given left one column: one that splits
                                   the first row into suggestedColumns fields; else 0 */
    int suggestedColumns;
} TarnwickCsvInput;

/*
 * Profiles the CSV file at path ("-" for standard input): RFC 4180 fields
 * (quotes, doubled quotes, line breaks in quotes, CRLF), a UTF-8 BOM
 * skipped. Extra fields of a ragged row make columns of their own; missing
 * ones count as empty. A blank line (no byte between its line breaks) is no
 * row: it is skipped and counted nowhere, in a file of one column too; a
 * line of blanks or of "" is a row whose value is empty. Fields are values
 * as TarnwickColumnAdd takes them. On success *profile receives the
 * profile; on failure it is left as it was. A file (or standard input)
 * compressed with gzip, bzip2, xz or zstd is decompressed, known by its
 * first bytes whatever its name; text in UTF-16 or UTF-32 with a byte
 * order mark, or in the encoding options name, is transcoded to UTF-8.
 * Lines beginning with # before the header are skipped (see keepComments).
 * An unterminated quote leaves out the rest of the file from its row on
 * (see TarnwickCsvInput). Fails with "<path> looks like <what>, not CSV:
 * <advice>" ("Standard input looks like ..." for "-") for a file that is no
 * text that could be CSV (a workbook, an archive, a Parquet file, a
 * program, a PDF document, an image, JSON, binary data), with "Cannot open
 * file: <path> (<reason>)" or "Cannot read file: <path>", "The
 * <compression> data of <path> is damaged or cut short", "The xz data of
 * <path> needs more than 512 MiB to decompress", "Unknown encoding: <name>"
 * and
 * "Cannot decode <path> as <encoding>: invalid bytes at byte <n>". A
 * record is never held whole: its fields past an eighth of the memory are
 * left out (TarnwickProfileMemory counts it), whatever its length in a
 * file. Of input whose size is not known (compressed data, a pipe), a
 * record (a row or the header) longer than 16 MiB, its line break not
 * counted, fails with "Record <r> (line <n>) of <path> is longer than
 * 16777216 bytes" (r counts the header), followed by ": its quote opened at
 * line <m> is not closed" when it ends inside quotes: an endless input ends.
 * sampleRows stops the reading after that many rows.
 *   options: null for the defaults.
 */
TARNWICK_KINDS_API int TarnwickProfileCsv(TarnwickKinds* model, const char* path,
                                          const TarnwickCsvOptions* options,
                                          TarnwickProfile** profile);
TARNWICK_KINDS_API int TarnwickProfileDestroy(TarnwickProfile** profile);
TARNWICK_KINDS_API int TarnwickProfileFigures(const TarnwickProfile* profile,
                                              TarnwickCsvFigures* figures, int* columns);
/* How the profile's file was read: its compression, encoding, skipped and comment lines, an
 * unterminated quote, a better delimiter. Texts stay valid with the profile. */
TARNWICK_KINDS_API int TarnwickProfileInput(const TarnwickProfile* profile,
                                            TarnwickCsvInput* input);
/*
 * The profile's memory: the records whose fields past the record's share (an eighth of the
 * memory) were left out, their fields missing as in a short row, and the bytes each column's
 * distinct values could take; a column that needed more keeps its figures as estimates
 * (distinctCapped), as past 65,536 distinct values. Either pointer may be null.
 */
TARNWICK_KINDS_API int TarnwickProfileMemory(const TarnwickProfile* profile,
                                             uint64_t* cutRecords, uint64_t* columnBytes);
/*
 * Column i of the profile: its header text (the header field, or the
 * 0-based index as text without a header) and its accumulator, which the
 * profile owns: valid as long as the profile, and destroyed with it. Any
 * output may be null.
 */
TARNWICK_KINDS_API int TarnwickProfileColumn(TarnwickProfile* profile, int i,
                                             const char** header, size_t* headerLength,
                                             TarnwickColumn** column);

/*
 * An empty profile of the model, for columns a host feeds itself (a data
 * frame's): TarnwickProfileAddColumn adds one, named header (of length
 * bytes; see TarnwickColumnName) unless valuesOnly, and gives its
 * accumulator, which the profile owns. Such columns count no CSV figures.
 */
TARNWICK_KINDS_API int TarnwickProfileCreate(TarnwickKinds* model, TarnwickProfile** profile);
TARNWICK_KINDS_API int TarnwickProfileAddColumn(TarnwickProfile* profile, const char* header,
                                                size_t length, int valuesOnly,
                                                TarnwickColumn** column);

/*
 * The profile's columns as a Table Schema (Frictionless): JSON text with one
 * field a line, each with its name, type and format from the column's kind,
 * its constraints (required when no value is empty, unique when no value
 * repeats, enum for at most 10 distinct values each met twice on average,
 * minimum and maximum of numbers, dates and times, pattern where one shape
 * covers every value), its kind id in "tarnwick:kind" (null for no kind) and
 * that kind's share in "tarnwick:share"; the empty markers met are the
 * schema's missingValues. *schema stays valid until the profile's next
 * TarnwickProfileSchema.
 */
TARNWICK_KINDS_API int TarnwickProfileSchema(TarnwickProfile* profile, const char** schema,
                                             size_t* length);

/*
 * Checks the profile against a Table Schema of length bytes: *failures
 * receives the number of things that no longer hold (a column missing or not
 * in the schema, a kind other than its "tarnwick:kind", a share below its
 * "tarnwick:share", a constraint broken), 0 when all hold; failure i is one
 * sentence naming its column, from TarnwickProfileFailure (valid until the
 * profile's next TarnwickProfileCheck). A schema that is not JSON or has no
 * list of named fields fails, naming what is wrong.
 */
TARNWICK_KINDS_API int TarnwickProfileCheck(TarnwickProfile* profile, const char* schema,
                                            size_t length, int* failures);
TARNWICK_KINDS_API int TarnwickProfileFailure(TarnwickProfile* profile, int i, const char** text,
                                              size_t* length);

#ifdef __cplusplus
}
#endif

#endif /* TARNWICK_KINDS_H */
