# rfidlink_subsystem(<name> SOURCES <files...> [DEPS <targets...>])
#
# Each subsystem of the library is a static library rfidlink_<name> of
# position-independent, hidden-visibility objects. The shared library takes
# all of them whole; tests link only the subsystems they exercise, so a
# subsystem builds and is tested on its own.
function(rfidlink_subsystem name)
  cmake_parse_arguments(arg "" "" "SOURCES;DEPS" ${ARGN})
  set(target rfidlink_${name})
  add_library(${target} STATIC ${arg_SOURCES})
  target_include_directories(${target}
    PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
           $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>)
  target_compile_definitions(${target} PUBLIC RFIDLINK_BUILDING_LIBRARY)
  set_target_properties(${target} PROPERTIES
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${target} PUBLIC rfidlink_flags Threads::Threads ${arg_DEPS})
  set_property(GLOBAL APPEND PROPERTY RFIDLINK_SUBSYSTEMS ${target})
  foreach(dep ${arg_DEPS})
    if(NOT dep MATCHES "^rfidlink_")
      set_property(GLOBAL APPEND PROPERTY RFIDLINK_EXTERNAL_DEPS ${dep})
    endif()
  endforeach()
endfunction()
