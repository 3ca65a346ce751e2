# Runs arena-launch with command lines of every kind, as the arena would
# start it but without the arena's socket on descriptor 3: a command line it
# refuses ends with status 2 and its one line on standard error; one that it
# takes reaches the point where it would tell the arena that it is ready,
# finds no one there and ends with status 1.
#   cmake -DPROGRAM=<arena-launch> -P command_line_test.cmake
cmake_minimum_required(VERSION 3.22)

set(problems)

# Runs the launcher with `words` and descriptor 3 closed; sets `status` and
# `err` in the caller.
function(launch words)
  separate_arguments(arguments UNIX_COMMAND "${words}")
  execute_process(COMMAND sh -c "exec \"$0\" \"$@\" 3<&-" "${PROGRAM}" ${arguments}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  set(status "${status}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

# Each case: the command line, then what the launcher says about it.
set(refused
  "--move 5 -- true|unknown option"
  "--ui 5 -- true|unknown option"
  "--uid5 -- true|unknown option"
  "--frobnicate -- true|unknown option"
  "-x -- true|unknown option"
  "true|unknown option"
  "--uid 5 true|unknown option"
  "--exec|an option lacks its value"
  "--uid -1 -- true|--uid wants a user id, a whole number"
  "--uid +5 -- true|--uid wants a user id, a whole number"
  "--uid \" 5\" -- true|--uid wants a user id, a whole number"
  "--uid 4294967295 -- true|--uid wants a user id, a whole number"
  "--gid 7x -- true|--gid wants a group id, a whole number"
  "--move-limit 0 -- true|--move-limit wants milliseconds, a whole number from 1"
  "--move-limit 2147483648 -- true|--move-limit wants milliseconds, a whole number from 1"
  "--move-limit= -- true|--move-limit wants milliseconds, a whole number from 1"
  "--seat-limit 0:1 -- true|--seat-tmpfs and --seat-limit want BYTES:FILES, whole numbers"
  "--seat-limit 1:1x -- true|--seat-tmpfs and --seat-limit want BYTES:FILES, whole numbers"
  "--seat-limit 9223372036854775808:1 -- true|--seat-tmpfs and --seat-limit want BYTES:FILES, whole numbers"
  "--limit as=9223372036854775808 -- true|--limit wants NAME=VALUE, VALUE a whole number"
  "--limit cpu= -- true|--limit wants NAME=VALUE, VALUE a whole number"
  "--limit stack=1 -- true|unknown limit"
  "--uid 5 --|no program given"
  "--seat-tmpfs 1:1 --seat-limit 1:1 -- true|--seat-tmpfs and --seat-limit do not go together")
foreach(entry IN LISTS refused)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 words)
  list(GET parts 1 says)
  launch("${words}")
  if(NOT status EQUAL 2 OR NOT err STREQUAL "arena-launch: ${says}\n")
    list(APPEND problems "'${words}': status ${status}, error '${err}', not 2 and '${says}'")
  endif()
endforeach()

# Whole names with their values apart or after "=", numbers at the ends of
# their ranges and with a leading zero, and a program whose own words look
# like options, which are never read.
set(taken
  "-- true"
  "--uid=5 --gid 4294967294 -- true"
  "--move-limit 2147483647 -- true"
  "--limit as=9223372036854775807 --limit nproc=05 -- true"
  "--seat-limit=1:1 -- true"
  "--exec=/bin/true -- true --uid x")
foreach(words IN LISTS taken)
  launch("${words}")
  if(NOT status EQUAL 1)
    list(APPEND problems "'${words}': status ${status}, error '${err}', not taken")
  endif()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "arena-launch:\n  ${text}")
endif()
