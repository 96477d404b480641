# Extracts every text the sources mark for translation (N_ and Translate) and fails when CATALOG lacks a
# translation of one of them: a text added in English only would show untranslated.
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h)
list(SORT sources)
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(
  COMMAND ${XGETTEXT} --language=C++ --from-code=UTF-8 --keyword=N_ --keyword=Translate --no-location
          --output=${WORK_DIR}/aquarium.pot ${sources}
  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE extracted)
if(NOT extracted EQUAL 0)
  message(FATAL_ERROR "xgettext failed")
endif()
execute_process(COMMAND ${MSGCMP} ${CATALOG} ${WORK_DIR}/aquarium.pot RESULT_VARIABLE compared)
if(NOT compared EQUAL 0)
  message(FATAL_ERROR "${CATALOG} lacks translations of texts the sources mark (above)")
endif()
