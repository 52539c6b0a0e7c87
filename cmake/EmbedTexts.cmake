# Page files (the bridge's scripts, the failure page's style and script) are written as files of
# their own and compiled in as string constants, so they are read, linted and changed as what
# they are, and the program carries them with no file to find at run time.

# vantorel_embed_texts(OUTPUT cpp HEADER include-path NAMESPACE name [LIST] FILES files...):
# writes OUTPUT, which defines one std::string_view per file, named after the file (style.css ->
# kStyle), as HEADER declares them in NAMESPACE; with LIST also all(), each text with its file's
# name. Add OUTPUT to the sources of the library that owns HEADER.
function(vantorel_embed_texts)
  cmake_parse_arguments(ARG "LIST" "OUTPUT;HEADER;NAMESPACE" "FILES" ${ARGN})
  set(list_flag "")
  if(ARG_LIST)
    set(list_flag --list)
  endif()
  add_custom_command(
    OUTPUT "${ARG_OUTPUT}"
    COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tools/embed_scripts.py"
            --header "${ARG_HEADER}" --namespace "${ARG_NAMESPACE}" ${list_flag}
            "${ARG_OUTPUT}" ${ARG_FILES}
    DEPENDS "${CMAKE_SOURCE_DIR}/tools/embed_scripts.py" ${ARG_FILES}
    COMMENT "Compiling in ${ARG_HEADER}'s files"
    VERBATIM)
endfunction()
