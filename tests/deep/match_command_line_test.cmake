# Runs deep_match as a user would: every bad command line is refused with
# exit status 2 and one line on standard error, --help is shown, and a short
# match plays with the options after its limits.
#   cmake -DPROGRAM=<deep_match> -P match_command_line_test.cmake
cmake_minimum_required(VERSION 3.22)

set(problems)

set(refused
  ""
  "d1"
  "d1 d2 d3"
  "--games"
  "--games 0 d1 d1"
  "--games 1000001 d1 d1"
  "--games 12x d1 d1"
  "--games=-4 d1 d1"
  "--seed -1 d1 d1"
  "--seed 4294967296 d1 d1"
  "--gam 4 d1 d1"
  "--help=yes"
  "-g 4 d1 d1"
  "--frobnicate d1 d1"
  "q1 d1"
  "d0 d1"
  "d65 d1"
  "n0 d1"
  "d+5 d1"
  "n99999999999999999999 d1"
  "d5@3-3:d1 d1"
  "d5@3-4:d1x d1"
  "d5@3-4 d1"
  "-- --games d1")
foreach(words IN LISTS refused)
  separate_arguments(arguments UNIX_COMMAND "${words}")
  execute_process(COMMAND "${PROGRAM}" ${arguments}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  string(REGEX MATCHALL "\n" ends "${err}")
  list(LENGTH ends lines)
  if(NOT status EQUAL 2 OR NOT lines EQUAL 1 OR NOT err MATCHES "^deep_match: .*\n$"
     OR NOT out STREQUAL "")
    list(APPEND problems "'${words}': status ${status}, error '${err}', output '${out}'")
  endif()
endforeach()

execute_process(COMMAND "${PROGRAM}" --help
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT out MATCHES "^Usage: deep_match " OR NOT err STREQUAL "")
  list(APPEND problems "--help: status ${status}, output '${out}', error '${err}'")
endif()

# An odd number of games plays one more, so that both seats are played.
execute_process(COMMAND "${PROGRAM}" --seed 7 d2 --games=1 d1
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT out MATCHES "game 1 map 0 seed 7 A in seat 1"
   OR NOT out MATCHES "\nd2 against d1: [0-9.]+ of 2 games")
  list(APPEND problems "a match of two games: status ${status}, output '${out}', error '${err}'")
endif()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "deep_match:\n  ${text}")
endif()
