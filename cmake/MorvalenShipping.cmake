# morvalen_shipped_binary(<target>)
#
# A program or library that reaches a PC. After each link its debug
# information moves into <file>.debug beside it (the file names it, with a
# checksum, in its .gnu_debuglink section), the program is stripped as every
# Release program is, and then signed (cmake/sign-file.sh: the release
# certificate the environment names, or the tree's throw-away one). Does
# nothing natively.
if(WIN32)
  get_filename_component(compiler ${CMAKE_C_COMPILER} NAME)
  string(REGEX REPLACE "-gcc.*$" "" prefix "${compiler}")
  find_program(MORVALEN_OBJCOPY NAMES ${prefix}-objcopy REQUIRED)
  find_program(MORVALEN_OSSLSIGNCODE NAMES osslsigncode REQUIRED)
  set(MORVALEN_TEST_SIGNING ${CMAKE_BINARY_DIR}/test-signing)
  add_custom_command(OUTPUT ${MORVALEN_TEST_SIGNING}/certificate.pem ${MORVALEN_TEST_SIGNING}/key.pem
    COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/test-certificate.sh ${MORVALEN_TEST_SIGNING}
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/test-certificate.sh
    COMMENT "Throw-away test signing certificate" VERBATIM)
  add_custom_target(morvalen_test_signing DEPENDS ${MORVALEN_TEST_SIGNING}/certificate.pem)
endif()

# The command that signs FILE in place.
function(morvalen_sign_command variable file)
  set(${variable} bash ${PROJECT_SOURCE_DIR}/cmake/sign-file.sh --source ${PROJECT_SOURCE_DIR}
    --test-signing ${MORVALEN_TEST_SIGNING} ${file} PARENT_SCOPE)
endfunction()

function(morvalen_shipped_binary target)
  if(NOT WIN32)
    return()
  endif()
  set_target_properties(${target} PROPERTIES MORVALEN_SHIPPED ON)
  morvalen_sign_command(sign $<TARGET_FILE:${target}>)
  # objcopy stamps the files it writes with the time unless told a fixed
  # one: zero, as the linker leaves it.
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${MORVALEN_OBJCOPY})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${objcopy} --only-keep-debug $<TARGET_FILE_NAME:${target}> $<TARGET_FILE_NAME:${target}>.debug
    COMMAND ${objcopy} --strip-all --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug
      $<TARGET_FILE_NAME:${target}>
    COMMAND ${sign}
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    VERBATIM)
  add_dependencies(${target} morvalen_test_signing)
endfunction()
