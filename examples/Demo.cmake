# The demo, run by the target "demo" from the examples folder: trains the field-kinds network,
# shows its strongest tests, analyses the demo values and evaluates the test file.
#   TOOL: the tarnwick executable; OUTPUT: the folder for the trained and result files.
set(trained ${OUTPUT}/kinds.trained)
set(training_log ${OUTPUT}/kinds.training.log)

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
file(STRINGS ${trained} lines)
set(section FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "DP values:")
    set(section TRUE)
  endif()
  if(section)
    string(REGEX REPLACE "^#\t?" "" line "${line}")
    message("${line}")
  endif()
endforeach()

message("\n== Analysing a few values: value, test-result string, the three likeliest kinds")
file(STRINGS kinds.demo demo_lines)
foreach(line IN LISTS demo_lines)
  string(REPLACE "\t" ";" fields "${line}")
  list(GET fields 0 value)
  list(GET fields 1 results)
  execute_process(COMMAND ${TOOL} analyze --top 3 ${trained} ${results}
    OUTPUT_VARIABLE ranking OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Analysis failed (${status}): ${value}")
  endif()
  message("${value}\t${ranking}")
endforeach()

message("\n== Evaluating kinds.tests (result file: ${OUTPUT}/kinds.result)")
run(${TOOL} evaluate ${trained} kinds.tests ${OUTPUT}/kinds.result)
