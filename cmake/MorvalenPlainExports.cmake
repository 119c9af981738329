# morvalen_plain_exports(<library> <name>...)
#
# A DLL whose entry points use the standard Windows calling convention and
# are looked up by their plain names (by a program, the card terminal or the
# Windows Installer): exported without the "@12" the 32-bit build adds, and
# every build, 32-bit included, checks after linking that the library exports
# exactly these names (cmake/CheckPlainExports.cmake).
function(morvalen_plain_exports library)
  target_link_options(${library} PRIVATE -Wl,--kill-at)
  list(JOIN ARGN "," names)
  add_custom_command(TARGET ${library} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DLIBRARY=$<TARGET_FILE:${library}>
      -DEXPORTS=${names} -P ${PROJECT_SOURCE_DIR}/cmake/CheckPlainExports.cmake
    VERBATIM)
endfunction()
