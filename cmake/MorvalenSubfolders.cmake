# morvalen_add_subfolders()
#
# Adds every subfolder of the current source folder that has its own
# CMakeLists.txt: the layout of tests/win32, tests/bench, tests/fuzz and tools,
# where each subject keeps a folder of its own.
function(morvalen_add_subfolders)
  file(GLOB subjects LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(subject IN LISTS subjects)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${subject}/CMakeLists.txt)
      add_subdirectory(${subject})
    endif()
  endforeach()
endfunction()
