# Checks one manual page against its program:
#   cmake -DPAGE=<roff page> [-DPROGRAM=<program with --help> | -DSOURCE=<file>] -P manual_page_test.cmake
#
# The options the page lists (the tags of its .TP items that begin with a
# dash) must be exactly those of the program: the option lines of its --help
# (PROGRAM), the "--option" string literals of the source that reads its
# command line (SOURCE), or none when neither is given. The page must also
# have the sections that every page of ours has.
cmake_minimum_required(VERSION 3.22)

function(fail message)
  message(FATAL_ERROR "${PAGE}: ${message}")
endfunction()

# Options named in a text such as "-h, --help" or "--games N".
function(option_names text out)
  string(REGEX MATCHALL "(^|[ ,])--?[A-Za-z][A-Za-z0-9-]*" found "${text}")
  set(names)
  foreach(item ${found})
    string(REGEX REPLACE "^[ ,]" "" item "${item}")
    list(APPEND names ${item})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

if(NOT EXISTS "${PAGE}")
  fail("no such page")
endif()
file(STRINGS "${PAGE}" lines)

# The page's options and sections.
set(page_options)
set(sections)
set(tag_next FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^\\.SH +\"?([^\"]*)\"?$")
    list(APPEND sections "${CMAKE_MATCH_1}")
  endif()
  if(tag_next)
    set(tag_next FALSE)
    # Plain text of the tag: no macro name, font changes, quotes or escaped dashes.
    string(REGEX REPLACE "^\\.[A-Z]+ " "" tag "${line}")
    string(REGEX REPLACE "\\\\f[BIRP]" "" tag "${tag}")
    string(REPLACE "\\-" "-" tag "${tag}")
    string(REPLACE "\"" "" tag "${tag}")
    if(tag MATCHES "^-")
      option_names("${tag}" names)
      list(APPEND page_options ${names})
    endif()
  elseif(line MATCHES "^\\.TP")
    set(tag_next TRUE)
  endif()
endforeach()

foreach(section NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" EXAMPLES "SEE ALSO")
  if(NOT section IN_LIST sections)
    fail("has no section \"${section}\"; its sections are: ${sections}")
  endif()
endforeach()

# The program's options.
set(program_options)
if(PROGRAM)
  execute_process(COMMAND "${PROGRAM}" --help
    OUTPUT_VARIABLE help RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    fail("${PROGRAM} --help exited with ${status}")
  endif()
  string(REPLACE ";" "," help "${help}")
  string(REPLACE "\n" ";" help_lines "${help}")
  foreach(line IN LISTS help_lines)
    # An option line: indented a little, then the options up to the first
    # run of two blanks, where the description starts.
    if(line MATCHES "^  ? ? ? ? ? ? ?(-[^ ]*( [^ ]+)*)")
      option_names("${CMAKE_MATCH_1}" names)
      list(APPEND program_options ${names})
    endif()
  endforeach()
  set(origin "${PROGRAM} --help")
elseif(SOURCE)
  file(READ "${SOURCE}" source)
  string(REGEX MATCHALL "\"--?[A-Za-z][A-Za-z0-9-]*\"" literals "${source}")
  foreach(literal ${literals})
    string(REPLACE "\"" "" literal "${literal}")
    list(APPEND program_options ${literal})
  endforeach()
  set(origin "${SOURCE}")
else()
  set(origin "a program without options")
endif()

foreach(list page_options program_options)
  list(REMOVE_DUPLICATES ${list})
  list(SORT ${list})
endforeach()
if(NOT "${page_options}" STREQUAL "${program_options}")
  fail("lists the options [${page_options}], ${origin} has [${program_options}]")
endif()
message(STATUS "${PAGE}: options [${page_options}] as in ${origin}")
