# Delay-load import libraries: a program linked against one loads the DLL at
# the first call of one of its functions instead of at start. Made by dlltool
# from cmake/delay/<name>.def, which lists the functions with their 32-bit
# stack sizes (the 64-bit library drops them). A function missing from a list
# still links, through the ordinary import library, and then loads its DLL
# at start: the lists name what the platform adapters call.
#
#   morvalen_delay_load_library(<name> <variable>)   sets <variable> to a
#   target that carries the library; link it where the calls are.
function(morvalen_delay_load_library name variable)
  set(target morvalen_delay_${name})
  if(NOT TARGET ${target})
    get_filename_component(compiler ${CMAKE_C_COMPILER} NAME)
    string(REGEX REPLACE "-gcc.*$" "" prefix "${compiler}")
    find_program(MORVALEN_DLLTOOL NAMES ${prefix}-dlltool REQUIRED)
    file(READ ${PROJECT_SOURCE_DIR}/cmake/delay/${name}.def def)
    set(keep)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      string(REGEX REPLACE "@[0-9]+" "" def "${def}")
      set(options -m i386:x86-64)
    else()
      set(options -m i386 -k)
      # The 32-bit linker drops a function's loading stub when the program
      # calls it only through its import pointer (as declared functions are
      # called), and the pointer is then left empty: the first call jumps to
      # address 0. Asking for every stub keeps them.
      string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*@[0-9]+" functions "${def}")
      foreach(function IN LISTS functions)
        list(APPEND keep "LINKER:--undefined=_${function}")
      endforeach()
    endif()
    set(dir ${CMAKE_BINARY_DIR}/delay-load)
    file(WRITE ${dir}/${name}.def "${def}")
    # dlltool names the library's symbols after the path it is given: a name
    # without the build folder keeps that folder out of what is linked.
    add_custom_command(OUTPUT ${dir}/lib${name}_delay.a
                       COMMAND ${MORVALEN_DLLTOOL} ${options} -d ${name}.def -y lib${name}_delay.a
                       WORKING_DIRECTORY ${dir}
                       DEPENDS ${PROJECT_SOURCE_DIR}/cmake/delay/${name}.def
                       COMMENT "Delay-load import library of ${name}" VERBATIM)
    add_custom_target(${target}_build DEPENDS ${dir}/lib${name}_delay.a)
    add_library(${target} STATIC IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${dir}/lib${name}_delay.a
                                               INTERFACE_LINK_OPTIONS "${keep}")
    add_dependencies(${target} ${target}_build)
  endif()
  set(${variable} ${target} PARENT_SCOPE)
endfunction()
