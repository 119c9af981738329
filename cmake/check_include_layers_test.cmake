# The include check against a small tree of its own: every crossing in it is
# named and fails the check, and the includes the layers allow pass it.
#
#   cmake -DCHECK=<check_include_layers.cmake> -DWORK_DIR=<scratch folder> -P check_include_layers_test.cmake
cmake_minimum_required(VERSION 3.25)

# file | include | expected: "pass", or what the check must say about it
set(cases
    "launcher/win32/panel.h|\"client/win32/dark_style.h\"|launcher/ may use ui/ protocol/ common/ platform/"
    "ui/win32/kit.cpp|\"approval/win32/control_ids.h\"|ui/ may use platform/"
    "ui/win32/fonts.cpp|\"common/text_rules.h\"|ui/ may use platform/"
    "protocol/update_run.cpp|\"client/update_client.h\"|protocol/ may use common/ platform/"
    "platform/clock.h|\"common/log_writer.h\"|platform/ may use nothing else"
    "client/presenter.cpp|\"../launcher/hand_over.h\"|a relative path"
    "common/ini_file.cpp|<windows.h>|a Windows header in portable code"
    "approval/telegram.cpp|<WinSock2.h>|a Windows header in portable code"
    "client/window_run_presenter.cpp|\"launcher/hand_over.h\"|pass"
    "ui/win32/hints.cpp|\"platform/win32/wide_text.h\"|pass"
    "ui/win32/panel.cpp|\"panel.h\"|pass"
    "client/win32/main_window.cpp|<windows.h>|pass"
    "launcher/win32/settings.cpp|\"ui/win32/hints.h\"|pass"
    "apps/tollex/main.cpp|\"client/win32/main_window.h\"|pass"
    "approval/krypel/aead.cpp|<bcrypt.h>|pass"
    "support/report.cpp|\"approval/telegram_log.h\"|pass"
    "common/ini_file.cpp|<gtest/gtest.h>|pass")

set(tree "${WORK_DIR}/src")
file(REMOVE_RECURSE "${tree}")
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 source)
  list(GET fields 1 include)
  file(APPEND "${tree}/${source}" "// a file of the test tree\n#include ${include}\n")
endforeach()

execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${tree} -P "${CHECK}" RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(said "${out}${err}")
set(faults "")
if(status EQUAL 0)
  list(APPEND faults "the check passed a tree with crossings")
endif()
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 source)
  list(GET fields 1 include)
  list(GET fields 2 expected)
  set(line "src/${source}: #include ${include}")
  string(FIND "${said}" "${line}" at)
  if(expected STREQUAL "pass")
    if(NOT at EQUAL -1)
      list(APPEND faults "${source} including ${include} was refused")
    endif()
  else()
    string(FIND "${said}" "${line}: ${expected}" named)
    if(named EQUAL -1)
      list(APPEND faults "${source} including ${include} was not named as: ${expected}")
    endif()
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "${text}\n--- what the check said:\n${said}")
endif()
message(STATUS "the include check names every crossing of its test tree and passes the rest")
