# The demo, run by the target "demo" from the examples folder: trains the field-kinds network,
# shows its strongest tests, analyses the demo values and evaluates the test file.
#   TOOL: the tarnwick executable; OUTPUT: the folder for the trained and result files.
set(trained ${OUTPUT}/kinds.trained)
set(training_log ${OUTPUT}/kinds.training.log)

# Runs a command; INPUT_FILE and the file after it give its standard input.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Failed (${status}): ${ARGN}")
  endif()
endfunction()

message("== Training on kinds.samples")
# Training warns of every count that stayed zero, which is most of them here: each kind has
# a narrow shape. The warnings go to the log; the summary is shown.
execute_process(COMMAND ${TOOL} train kinds.def kinds.samples ${trained}
  OUTPUT_FILE ${training_log} RESULT_VARIABLE status)
file(STRINGS ${training_log} log)
list(FILTER log INCLUDE REGEX "^(End of training|Number of sample lists|Total sample count)")
list(JOIN log "\n" summary)
message("${summary}\n(the training's full output, zero-count warnings included: ${training_log})")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Training failed (${status})")
endif()

message("\n== Strongest tests: DP and CP values from ${trained}")
run(${TOOL} features ${trained})

# kinds.demo holds VALUE<TAB>RESULTS lines, the keyed input of analyze: each value stays with
# its ranking.
message("\n== Analysing a few values: value, test-result string, the three likeliest kinds")
run(${TOOL} analyze --keyed --top 3 ${trained} INPUT_FILE kinds.demo)

message("\n== Evaluating kinds.tests (result file: ${OUTPUT}/kinds.result)")
run(${TOOL} evaluate --quiet ${trained} kinds.tests ${OUTPUT}/kinds.result)
