# The Debian package, made by CPack from the install rules. scripts/package
# configures a tree of its own with TINCTA_DEB_PACKAGE=ON and runs cpack in it;
# a plain install into a prefix carries no Debian files.
option(TINCTA_DEB_PACKAGE "Install the files that only the Debian package carries" OFF)

set(TINCTA_MAINTAINER "" CACHE STRING
    "The package's maintainer, \"Name <address>\"; git's user.name and user.email when empty")
set(maintainer "${TINCTA_MAINTAINER}")
if(NOT maintainer AND GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} config user.name
    OUTPUT_VARIABLE name OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} config user.email
    OUTPUT_VARIABLE address OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(name AND address)
    set(maintainer "${name} <${address}>")
  endif()
endif()

# The Debian revision: the first packaging of each upstream version.
set(TINCTA_DEB_REVISION 1)
set(TINCTA_DEB_VERSION ${TINCTA_VERSION}-${TINCTA_DEB_REVISION})

if(TINCTA_DEB_PACKAGE)
  if(NOT maintainer)
    message(FATAL_ERROR "The package needs a maintainer: set TINCTA_MAINTAINER or git's user.name and user.email")
  endif()
  # One changelog entry, for the version being packaged, dated by the last commit.
  set(ENV{SOURCE_DATE_EPOCH} ${TINCTA_SOURCE_DATE_EPOCH})
  string(TIMESTAMP TINCTA_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  unset(ENV{SOURCE_DATE_EPOCH})
  set(TINCTA_MAINTAINER_LINE "${maintainer}")
  set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog.Debian)
  configure_file(packaging/changelog.Debian.in ${changelog} @ONLY)
  add_custom_command(OUTPUT ${changelog}.gz
    COMMAND ${TINCTA_GZIP} -9nkf ${changelog}
    DEPENDS ${changelog}
    VERBATIM)
  add_custom_target(debian_changelog ALL DEPENDS ${changelog}.gz)
  install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES packaging/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${PROJECT_NAME})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${TINCTA_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TINCTA_DEB_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${maintainer}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Only the libraries that the programs link, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Player programs that one has not written are best run in a sandbox.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bubblewrap)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "referee and display for a two-team colour-flooding game")
# The long description; CPack puts the summary in front of it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Two teams share a field of 41 by 45 coloured cells. Each owns the region at
its corner and in turn names a colour that its region takes, absorbing every
neighbouring region of that colour; the larger region wins.
.
The package holds the referee, a window that shows the field and plays a
built-in greedy player against player programs that you write; lookahead, a
sample player program that searches six moves ahead; and arena, which plays
matches and tournaments between player programs without a window and reports
verdicts, move times, standings and ratings.")
include(CPack)
