# Compiler flags shared by every target: warnings, sanitizers, and ccache
# as the compiler launcher when it is installed.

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
  # The standard library's own checks (bounds of operator[], front() of an
  # empty container...) turn silent misuse into an abort the run reports.
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()

# Fuzz builds instrument the whole library for coverage.
if(RFIDLINK_BUILD_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

option(RFIDLINK_USE_CCACHE "Compile through ccache when it is installed" ON)
if(RFIDLINK_USE_CCACHE)
  find_program(RFIDLINK_CCACHE_PROGRAM ccache)
  if(RFIDLINK_CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER "${RFIDLINK_CCACHE_PROGRAM}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${RFIDLINK_CCACHE_PROGRAM}")
  endif()
endif()
