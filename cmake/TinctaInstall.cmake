# Install rules that every folder shares, one call for each program, each
# documentation file and each example:
#
#   tincta_install_program(<target> MANUAL <page.6> [OPTIONS_IN <source>])
#   tincta_install_program(<target> HELP2MAN NAME <summary> [INCLUDE <file.h2m>])
#   tincta_install_docs(<file>...)
#   tincta_install_examples(<file or folder>...)
#
# A program goes to bin with its manual page in section 6 (games). The page is
# either written by hand (MANUAL; @TINCTA_VERSION@ and @TINCTA_DATE@ in it are
# filled in) or made at build time by help2man from the program's own --help
# (HELP2MAN; INCLUDE adds the sections that --help does not hold). Either way
# a test compares the options the page lists with the program's: those of
# --help, those named as "--option" literals in OPTIONS_IN (a program with no
# --help of its own), or none at all.
#
# Documentation and examples keep their place in the source tree below the
# documentation folder (arena/README.md becomes <docdir>/arena/README.md,
# starters/bot.py <docdir>/examples/starters/bot.py), so links between them
# still hold once installed.
include(GNUInstallDirs)

# The programs link only the system's own libraries, which the loader finds
# without help; a run path (as Qt's project setup would give them, pointing
# next to the program) would only let a stray library there take their place.
set(CMAKE_SKIP_INSTALL_RPATH ON)

set(TINCTA_MAN_SECTION 6)
set(TINCTA_MAN_BUILD_DIR ${PROJECT_BINARY_DIR}/man)
# Pages carry the date of the sources they describe, not of the build.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(tincta_page_epoch $ENV{SOURCE_DATE_EPOCH})
else()
  set(tincta_page_epoch ${TINCTA_SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${tincta_page_epoch})
  string(TIMESTAMP TINCTA_DATE "%Y-%m-%d" UTC)
  unset(ENV{SOURCE_DATE_EPOCH})
endif()
if(NOT TINCTA_DATE)
  string(TIMESTAMP TINCTA_DATE "%Y-%m-%d" UTC)
endif()

find_program(TINCTA_GZIP gzip REQUIRED)

# Every manual page that the install rules install, as one target: a build of
# only some targets (scripts/build builds the programs) names it too, so that
# "cmake --install" finds every page it installs.
add_custom_target(manual_pages)

# Pages are compressed with -n so that the same page always makes the same
# bytes, whatever the time of the build.
function(tincta_compress_page page target)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${TINCTA_GZIP} -9nkf ${page}
    DEPENDS ${page}
    VERBATIM)
  add_custom_target(${target}_manual ALL DEPENDS ${page}.gz)
  add_dependencies(manual_pages ${target}_manual)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${TINCTA_MAN_SECTION})
endfunction()

function(tincta_install_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "HELP2MAN" "MANUAL;OPTIONS_IN;NAME;INCLUDE" "")
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(folder MATCHES "^(tests|bench)(/|$)")
    message(FATAL_ERROR "${target}: programs of tests/ and bench/ are not installed")
  endif()
  if(NOT arg_MANUAL AND NOT arg_HELP2MAN)
    message(FATAL_ERROR "${target}: every installed program needs a manual page, MANUAL or HELP2MAN")
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  set(page ${TINCTA_MAN_BUILD_DIR}/${target}.${TINCTA_MAN_SECTION})
  set(test_args -DPAGE=${page})
  if(arg_MANUAL)
    configure_file(${arg_MANUAL} ${page} @ONLY)
    if(arg_OPTIONS_IN)
      list(APPEND test_args -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/${arg_OPTIONS_IN})
    endif()
  else()
    find_program(TINCTA_HELP2MAN help2man)
    if(NOT TINCTA_HELP2MAN)
      message(FATAL_ERROR "help2man makes the manual pages: install Debian's help2man "
                          "(scripts/packages lists it)")
    endif()
    if(NOT arg_NAME)
      message(FATAL_ERROR "${target}: HELP2MAN needs NAME, the page's one-line summary")
    endif()
    set(include_args)
    set(include_file)
    if(arg_INCLUDE)
      set(include_file ${CMAKE_CURRENT_SOURCE_DIR}/${arg_INCLUDE})
      set(include_args --include=${include_file})
    endif()
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${TINCTA_MAN_BUILD_DIR}
      COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${tincta_page_epoch}
        ${TINCTA_HELP2MAN} --no-info --no-discard-stderr --section=${TINCTA_MAN_SECTION}
        --version-string=${TINCTA_VERSION} --name=${arg_NAME} ${include_args}
        --output=${page} $<TARGET_FILE:${target}>
      DEPENDS ${target} ${include_file}
      COMMENT "Manual page of ${target} from its --help"
      VERBATIM)
    list(APPEND test_args -DPROGRAM=$<TARGET_FILE:${target}>)
  endif()
  tincta_compress_page(${page} ${target})
  set_property(GLOBAL APPEND PROPERTY TINCTA_PROGRAMS ${target})

  if(BUILD_TESTING)
    add_test(NAME install.manual.${target}
      COMMAND ${CMAKE_COMMAND} ${test_args}
        -P ${PROJECT_SOURCE_DIR}/tests/install/manual_page_test.cmake)
  endif()
endfunction()

# Installs each file at its path below <docdir>/<prefix>.
function(tincta_install_below prefix)
  foreach(item ${ARGN})
    get_filename_component(path ${item} ABSOLUTE)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
    get_filename_component(folder ${relative} DIRECTORY)
    string(REGEX REPLACE "/$" "" destination "${CMAKE_INSTALL_DOCDIR}/${prefix}${folder}")
    if(IS_DIRECTORY ${path})
      install(DIRECTORY ${path} DESTINATION ${destination})
    else()
      install(FILES ${path} DESTINATION ${destination})
    endif()
  endforeach()
endfunction()

function(tincta_install_docs)
  tincta_install_below("" ${ARGN})
endfunction()

function(tincta_install_examples)
  tincta_install_below("examples/" ${ARGN})
endfunction()

# The install test needs every program, so it is added once the whole tree
# has been read.
function(tincta_add_install_test)
  if(NOT BUILD_TESTING)
    return()
  endif()
  get_property(programs GLOBAL PROPERTY TINCTA_PROGRAMS)
  list(JOIN programs "," programs)
  add_test(NAME install.tree
    COMMAND ${CMAKE_COMMAND}
      -DBUILD_DIR=${PROJECT_BINARY_DIR} -DPREFIX=${PROJECT_BINARY_DIR}/install-test
      -DPROGRAMS=${programs} -DBINDIR=${CMAKE_INSTALL_BINDIR} -DMANDIR=${CMAKE_INSTALL_MANDIR}
      -DDATADIR=${CMAKE_INSTALL_DATADIR} -DDOCDIR=${CMAKE_INSTALL_DOCDIR}
      -DLIBEXECDIR=${CMAKE_INSTALL_LIBEXECDIR} -DSETUP=${PROJECT_SOURCE_DIR}/scripts/setup.sh
      -P ${PROJECT_SOURCE_DIR}/tests/install/install_tree_test.cmake)
  # It builds the manual pages again and installs the whole tree, and so must
  # not run beside a test that reads them or another install.
  set_tests_properties(install.tree PROPERTIES RUN_SERIAL TRUE)
endfunction()
cmake_language(DEFER CALL tincta_add_install_test)
