# Fails when a source text has no translation: runs lupdate over the sources into a copy of each
# .ts and looks for unfinished entries. Run by CTest (translations_complete):
#   cmake -DLUPDATE=... -DSOURCES=<list file> -DTS_FILES=<a;b> -DOPTIONS=<a;b> -DWORK=<dir>
#         -P CheckTranslations.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(failed "")
foreach(ts ${TS_FILES})
  get_filename_component(name ${ts} NAME)
  set(copy ${WORK}/${name})
  file(COPY_FILE ${ts} ${copy})
  execute_process(COMMAND ${LUPDATE} ${OPTIONS} @${SOURCES} -ts ${copy}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "lupdate failed on ${name}:\n${output}")
  endif()
  file(STRINGS ${copy} lines)
  set(source "")
  foreach(line IN LISTS lines)
    if(line MATCHES "<source>(.*)</source>")
      set(source "${CMAKE_MATCH_1}")
    elseif(line MATCHES "type=\"unfinished\"")
      list(APPEND failed "${name}: ${source}")
    endif()
  endforeach()
endforeach()
if(failed)
  list(LENGTH failed count)
  list(JOIN failed "\n  " listed)
  message(FATAL_ERROR "${count} source text(s) without a translation (update the .ts with "
                      "the update_translations target and translate them):\n  ${listed}")
endif()
message(STATUS "every source text has its translation")
