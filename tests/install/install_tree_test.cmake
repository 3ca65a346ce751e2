# Installs the build tree into an empty prefix, as a user without root would
# after scripts/build, and checks what lands there:
#   cmake -DBUILD_DIR=<build tree> -DPREFIX=<empty folder> -DPROGRAMS=a,b,c
#         -DBINDIR=bin -DMANDIR=share/man -DDATADIR=share -DDOCDIR=share/doc/tincta
#         -DSETUP=<scripts/setup.sh> -P install_tree_test.cmake
#
# The targets that scripts/build builds must make all that is installed: every
# installed program is among them, and the manual pages, removed first, are
# made again by building them alone.
# Every program is in bin with its page, the desktop entry and the icon are in
# place and name what is installed, the documentation is there, and nothing
# else is: no test or benchmark program, no headers, libraries or CMake files
# that a dependency's own install rules might bring along.
cmake_minimum_required(VERSION 3.22)

string(REPLACE "," ";" PROGRAMS "${PROGRAMS}")
set(problems)
macro(problem text)
  list(APPEND problems "${text}")
endmacro()

execute_process(COMMAND bash -c "source \"$1\" && printf '%s\\n' \"\${program_targets[@]}\"" _ "${SETUP}"
  OUTPUT_VARIABLE targets RESULT_VARIABLE status)
string(STRIP "${targets}" targets)
string(REPLACE "\n" ";" targets "${targets}")
if(NOT status EQUAL 0 OR NOT targets)
  message(FATAL_ERROR "cannot read program_targets from ${SETUP}")
endif()
foreach(program IN LISTS PROGRAMS ITEMS arena-launch)
  if(NOT program IN_LIST targets)
    problem("${program} is installed but scripts/build does not build it (program_targets in ${SETUP})")
  endif()
endforeach()
file(GLOB pages "${BUILD_DIR}/man/*.gz")
if(pages)
  file(REMOVE ${pages})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${BUILD_DIR}" --target ${targets}
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "building the targets of scripts/build failed (${status}):\n${output}")
endif()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${output}")
endif()

# Everything installed, as the install step names it and as the prefix holds it.
file(STRINGS "${BUILD_DIR}/install_manifest.txt" manifest)
foreach(file IN LISTS manifest)
  string(FIND "${file}" "${PREFIX}/" at)
  if(NOT at EQUAL 0)
    problem("installed outside the prefix: ${file}")
  endif()
endforeach()
file(GLOB_RECURSE installed LIST_DIRECTORIES FALSE RELATIVE "${PREFIX}" "${PREFIX}/*")

set(desktop ${DATADIR}/applications/tincta.desktop)
set(icon ${DATADIR}/icons/hicolor/scalable/apps/tincta.svg)
set(expected ${desktop} ${icon} ${DOCDIR}/README.md ${DOCDIR}/arena/README.md ${DOCDIR}/copyright
    ${LIBEXECDIR}/tincta/arena-launch)
foreach(program referee lookahead arena)
  if(NOT program IN_LIST PROGRAMS)
    problem("${program} is not among the installed programs: ${PROGRAMS}")
  endif()
endforeach()
foreach(program IN LISTS PROGRAMS)
  list(APPEND expected ${BINDIR}/${program} ${MANDIR}/man6/${program}.6.gz)
endforeach()

foreach(file IN LISTS expected)
  if(NOT file IN_LIST installed)
    problem("missing: ${file}")
  endif()
endforeach()
foreach(program IN LISTS PROGRAMS)
  execute_process(COMMAND test -x "${PREFIX}/${BINDIR}/${program}" RESULT_VARIABLE status)
  if(EXISTS "${PREFIX}/${BINDIR}/${program}" AND NOT status EQUAL 0)
    problem("not executable: ${BINDIR}/${program}")
  endif()
endforeach()

# Beyond the expected files only documentation and examples may be there.
foreach(file IN LISTS installed)
  if(NOT file IN_LIST expected AND NOT file MATCHES "^${DOCDIR}/")
    problem("not ours to install: ${file}")
  endif()
endforeach()

# The desktop entry starts the referee by the name it is installed under and
# shows the icon that is installed.
if(EXISTS "${PREFIX}/${desktop}")
  file(STRINGS "${PREFIX}/${desktop}" entry)
  foreach(key_value "Exec=referee" "Icon=tincta" "Type=Application")
    if(NOT key_value IN_LIST entry)
      problem("${desktop} has no line ${key_value}")
    endif()
  endforeach()
  find_program(validate desktop-file-validate)
  if(validate)
    execute_process(COMMAND ${validate} "${PREFIX}/${desktop}"
      OUTPUT_VARIABLE complaints ERROR_VARIABLE complaints RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR complaints)
      problem("desktop-file-validate: ${complaints}")
    endif()
  else()
    problem("desktop-file-validate is missing (Debian's desktop-file-utils, in scripts/packages)")
  endif()
endif()

# The installed programs run from the prefix, away from the build tree.
foreach(program arena)
  if(EXISTS "${PREFIX}/${BINDIR}/${program}")
    execute_process(COMMAND "${PREFIX}/${BINDIR}/${program}" --help
      OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      problem("installed ${program} --help exited with ${status}: ${err}")
    endif()
  endif()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "install into ${PREFIX}:\n  ${text}")
endif()
list(LENGTH installed count)
message(STATUS "${count} files installed into ${PREFIX}, as expected")
