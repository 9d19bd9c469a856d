# The demo, run by the target "demo" from the examples folder: profiles the columns of a real
# table with the shipped kinds model, names the kinds of a few values, then trains the
# example's field-kinds network, shows its strongest tests, analyses the demo values and
# evaluates the test file.
#   TOOL: the tarnwick executable; OUTPUT: the folder for the trained and result files;
#   TABLE: the real table to profile (Debian's list of its releases, from distro-info-data).
set(trained ${OUTPUT}/kinds.trained)

# Runs a command; INPUT_FILE and the file after it give its standard input.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Failed (${status}): ${ARGN}")
  endif()
endfunction()

message("== What is in the columns of ${TABLE}?")
run(${TOOL} columns ${TABLE})

message("\n== The likeliest kinds of a few values")
run(${TOOL} kind --top 2 Germany EUR 2024-03-05 anna@example.com 443/tcp 3.14159 Atlantis)

message("\n== The example's own network: training on kinds.samples")
# Training warns of every count that stayed zero, which is most of them here: each kind has
# a narrow shape. The tool sums them up; --verbose would list them.
run(${TOOL} train kinds.def kinds.samples ${trained})

message("\n== Strongest tests: DP and CP values from ${trained}")
run(${TOOL} features ${trained})

# kinds.demo holds VALUE<TAB>RESULTS lines, the keyed input of analyze: each value stays with
# its ranking.
message("\n== Analysing a few values: value, test-result string, the three likeliest kinds")
run(${TOOL} analyze --keyed --top 3 ${trained} INPUT_FILE kinds.demo)

message("\n== Evaluating kinds.tests (result file: ${OUTPUT}/kinds.result)")
run(${TOOL} evaluate --quiet ${trained} kinds.tests ${OUTPUT}/kinds.result)
