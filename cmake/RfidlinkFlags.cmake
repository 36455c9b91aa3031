# Compiler flags shared by every target: warnings, sanitizers.

add_library(rfidlink_flags INTERFACE)
target_compile_options(rfidlink_flags INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor>
  $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Wpedantic>)
if(RFIDLINK_WERROR)
  target_compile_options(rfidlink_flags INTERFACE -Werror)
endif()

if(RFIDLINK_SANITIZE)
  set(_san "-fsanitize=${RFIDLINK_SANITIZE}")
  if(RFIDLINK_SANITIZE MATCHES "undefined")
    string(APPEND _san " -fno-sanitize-recover=all")
  endif()
  separate_arguments(_san_list UNIX_COMMAND "${_san} -fno-omit-frame-pointer")
  add_compile_options(${_san_list})
  add_link_options(${_san_list})
endif()

# Fuzz builds instrument the whole library for coverage.
if(RFIDLINK_BUILD_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
