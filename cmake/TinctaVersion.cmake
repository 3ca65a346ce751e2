# The version of what is built, from the release named in project() and,
# where the sources are a git work tree, how far they are from that release:
#
#   0.1.0                  the commit tagged v0.1.0, unchanged
#   0.1.0+git3.g1a2b3c4    three commits after the tag v0.1.0
#   0.1.0~git42.g1a2b3c4   before v0.1.0 was tagged: 42 commits in all
#
# "~" sorts before the release and "+" after it, as Debian compares versions,
# so every build orders correctly against the release it leads to or follows.
# Uncommitted changes add ".dirty". Sets TINCTA_VERSION and
# TINCTA_SOURCE_DATE_EPOCH (the time of the last commit, for dates written
# into generated files; the configure time outside git).

find_package(Git QUIET)

function(tincta_compute_version)
  set(version ${PROJECT_VERSION})
  string(TIMESTAMP epoch "%s" UTC)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --short=7 HEAD
      OUTPUT_VARIABLE hash OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE no_git ERROR_QUIET)
  else()
    set(no_git 1)
  endif()
  if(NOT no_git)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} status --porcelain
        --untracked-files=no
      OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(
      COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-list --count v${PROJECT_VERSION}..HEAD
      OUTPUT_VARIABLE since_tag OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE no_tag ERROR_QUIET)
    if(no_tag)
      execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-list --count HEAD
        OUTPUT_VARIABLE count OUTPUT_STRIP_TRAILING_WHITESPACE)
      set(version "${version}~git${count}.g${hash}")
    elseif(since_tag GREATER 0)
      set(version "${version}+git${since_tag}.g${hash}")
    endif()
    if(changes)
      if(version STREQUAL PROJECT_VERSION)
        set(version "${version}+dirty")
      else()
        set(version "${version}.dirty")
      endif()
    endif()
  endif()
  set(TINCTA_VERSION ${version} PARENT_SCOPE)
  set(TINCTA_SOURCE_DATE_EPOCH ${epoch} PARENT_SCOPE)
endfunction()

tincta_compute_version()
