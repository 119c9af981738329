# Fails when an include of the code under src/ crosses its layers: each
# folder includes only itself and the folders listed for it below (the window
# kit nothing of a program, the launcher nothing of the client, no folder
# anything above it), no include climbs out of its folder by a relative path,
# and the portable code includes no Windows header.
#
#   cmake -DSOURCE_DIR=<the src folder> -P check_include_layers.cmake
#
# Exit status 0 when every include keeps to the layers; otherwise each
# crossing is printed, one a line, and the status is 1.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR OR NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "check_include_layers: SOURCE_DIR (the src folder) is missing")
endif()

# What each folder of src/ may include besides itself. Keep the Layout table
# of README.md saying the same.
set(may_use_platform "")
set(may_use_common platform)
set(may_use_protocol common platform)
set(may_use_ui platform)
set(may_use_launcher ui protocol common platform)
set(may_use_client launcher ui protocol common platform)
set(may_use_approval ui common platform)
set(may_use_support approval protocol common platform)
set(may_use_apps client launcher approval support ui protocol common platform)
set(folders platform common protocol ui launcher client approval support apps)

# Only Windows code includes Windows headers: the Win32 adapters and views
# (folders named win32), the window kit, the programs' wiring and the cipher
# library that vardo2 loads.
set(windows_code_regex "(^|/)win32/|^ui/|^apps/|^approval/krypel/")
set(windows_header_regex
    "^(windows|windowsx|winsock|winsock2|ws2tcpip|ws2def|winspool|winuser|winbase|wingdi|winreg|winnls|winver|wincrypt|winioctl|commctrl|commdlg|shellapi|shlobj|shobjidl|shlwapi|objbase|ole2|oleauto|bcrypt|ncrypt|iphlpapi|psapi|tlhelp32|mmsystem|richedit|uxtheme|dwmapi)\\.h$")

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.hpp" "${SOURCE_DIR}/*.c"
     "${SOURCE_DIR}/*.cc" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.inc")
list(SORT sources)
set(crossings "")
set(checked 0)
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" folder "${source}")
  if(NOT folder IN_LIST folders)
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include" ENCODING UTF-8)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(kind "${CMAKE_MATCH_1}")
    set(path "${CMAKE_MATCH_2}")
    math(EXPR checked "${checked} + 1")
    if(kind STREQUAL "<")
      string(TOLOWER "${path}" lower)
      if(lower MATCHES "${windows_header_regex}" AND NOT source MATCHES "${windows_code_regex}")
        list(APPEND crossings "src/${source}: #include <${path}>: a Windows header in portable code")
      endif()
      continue()
    endif()
    set(where "src/${source}: #include \"${path}\"")
    if(path MATCHES "^\\.\\.?/")
      list(APPEND crossings "${where}: a relative path; name the folder from src/")
      continue()
    endif()
    if(NOT path MATCHES "^([^/]+)/")
      continue()  # a file of the same folder
    endif()
    set(target "${CMAKE_MATCH_1}")
    if(target STREQUAL folder OR NOT target IN_LIST folders OR target IN_LIST may_use_${folder})
      continue()
    endif()
    string(REPLACE ";" "/ " allowed "${may_use_${folder}}")
    if(allowed STREQUAL "")
      set(allowed "nothing else")
    else()
      set(allowed "${allowed}/")
    endif()
    list(APPEND crossings "${where}: ${folder}/ may use ${allowed}")
  endforeach()
endforeach()

list(LENGTH sources file_count)
if(crossings)
  list(LENGTH crossings count)
  list(JOIN crossings "\n" text)
  message("${text}")
  message(FATAL_ERROR "${count} include(s) cross the layers of src/ (${checked} includes in ${file_count} files)")
endif()
message(STATUS "include layers kept: ${checked} includes in ${file_count} files")
