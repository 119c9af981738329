# cmake -DOBJDUMP=<objdump> -DLIBRARY=<file.dll> -DEXPORTS=<name,name...> -P CheckPlainExports.cmake
#
# Fails unless the library exports exactly the given names, plain (no "_" in
# front, no "@12" behind): how a loader, the card terminal or the Windows
# Installer asks for an entry point with the standard calling convention.
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot read the exports of ${LIBRARY}")
endif()
# The names are listed under "[Ordinal/Name Pointer] Table" up to a blank line.
string(FIND "${dump}" "[Ordinal/Name Pointer] Table" at)
if(at LESS 0)
  message(FATAL_ERROR "${LIBRARY} exports nothing")
endif()
string(SUBSTRING "${dump}" ${at} -1 dump)
string(FIND "${dump}" "\n\n" end)
string(SUBSTRING "${dump}" 0 ${end} dump)
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\r\n]+" entries "${dump}")
set(names)
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^\\[ *[0-9]+\\] " "" name "${entry}")
  list(APPEND names "${name}")
endforeach()
list(SORT names)
string(REPLACE "," ";" expected "${EXPORTS}")
list(SORT expected)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "${LIBRARY} exports '${names}', not '${expected}'")
endif()
