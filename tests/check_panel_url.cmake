# cmake -DTOOL=<gate> -DTABLE=<table> -DROW=<n> -DWORK=<dir> -P check_panel_url.cmake
#
# Runs the build's panel URL gate on row n of the table and fails unless its verdict is the
# row's.
file(STRINGS "${TABLE}" rows REGEX "^(accepted|refused)\t")
list(GET rows ${ROW} row)
string(REGEX MATCH "^(accepted|refused)\t(.*)$" _ "${row}")
set(verdict "${CMAKE_MATCH_1}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/panel_url_${ROW}.txt" "${CMAKE_MATCH_2}")
execute_process(
  COMMAND "${TOOL}" "${WORK}/panel_url_${ROW}.txt" "${WORK}/build_config_${ROW}.cpp"
  RESULT_VARIABLE status ERROR_VARIABLE message)
if(verdict STREQUAL "accepted" AND NOT status EQUAL 0)
  message(FATAL_ERROR "refused \"${CMAKE_MATCH_2}\": ${message}")
elseif(verdict STREQUAL "refused" AND status EQUAL 0)
  message(FATAL_ERROR "accepted \"${CMAKE_MATCH_2}\"")
endif()
message(STATUS "${verdict}: \"${CMAKE_MATCH_2}\" ${message}")
