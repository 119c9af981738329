# Options shared by every target of the suite.
add_library(morvalen_options INTERFACE)
target_compile_options(morvalen_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow)
if(MORVALEN_WERROR)
  target_compile_options(morvalen_options INTERFACE -Werror)
endif()
target_compile_definitions(morvalen_options INTERFACE
  MORVALEN_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  MORVALEN_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  MORVALEN_VERSION_PATCH=${PROJECT_VERSION_PATCH}
  MORVALEN_VERSION_TWEAK=${PROJECT_VERSION_TWEAK}
  MORVALEN_VERSION_TEXT="${PROJECT_VERSION}")
if(WIN32)
  # Unicode Win32 entry points; ANSI texts are converted at the boundary.
  target_compile_definitions(morvalen_options INTERFACE
    UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
  target_link_options(morvalen_options INTERFACE -static -static-libgcc -static-libstdc++)
  # The same source gives the same bytes, wherever it was built and when: no
  # time stamp in the image header, no build folder in what the compiler
  # writes (the build folder's rule comes last, so it wins inside the source).
  target_link_options(morvalen_options INTERFACE LINKER:--no-insert-timestamp)
  target_compile_options(morvalen_options INTERFACE -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
    -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
  # Release code is compiled with debug information, which changes no
  # instruction. A shipped program keeps it in a file beside it
  # (morvalen_shipped_binary); every other program drops it at link, and all
  # ship without the runtime libraries' debug sections: half of each download
  # the update client fetches. The test programs' own sources, which never
  # reach a PC, are compiled without it (MORVALEN_NO_DEBUG_INFO): it would
  # only be dropped at link, after costing a good part of their compile time.
  target_compile_options(morvalen_options INTERFACE
    $<$<AND:$<CONFIG:Release>,$<NOT:$<BOOL:$<TARGET_PROPERTY:MORVALEN_NO_DEBUG_INFO>>>>:-g>)
  target_link_options(morvalen_options INTERFACE
    $<$<AND:$<CONFIG:Release>,$<NOT:$<BOOL:$<TARGET_PROPERTY:MORVALEN_SHIPPED>>>>:-s>)
  # GCC 12's libstdc++ string code trips a false -Wrestrict under mingw (GCC bug 105329).
  target_compile_options(morvalen_options INTERFACE -Wno-restrict)
elseif(MORVALEN_SANITIZE)
  target_compile_options(morvalen_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(morvalen_options INTERFACE -fsanitize=address,undefined)
elseif(MORVALEN_SANITIZE_THREAD)
  target_compile_options(morvalen_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(morvalen_options INTERFACE -fsanitize=thread)
endif()
