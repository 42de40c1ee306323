# Shared build settings and helpers.

# Every target of ours links this: warnings and Qt's strict macros.
add_library(brindle_flags INTERFACE)
target_compile_options(brindle_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wold-style-cast -Wshadow -Wnon-virtual-dtor
  -Woverloaded-virtual -Wcast-qual -Wformat=2 -Wimplicit-fallthrough)
if(BRINDLE_WERROR)
  target_compile_options(brindle_flags INTERFACE -Werror)
endif()
target_compile_definitions(brindle_flags INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_FOREACH QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER
  QT_DISABLE_DEPRECATED_UP_TO=0x060400)

# brindle_logic_library(NAME SOURCES... [LIBS ...])
# A logic library: Qt Core and Network only. Widgets are refused twice over:
# the QtWidgets include folder is not on its path, and the no_widgets_in_logic
# test greps its sources.
function(brindle_logic_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC Qt6::Core brindle_flags ${ARG_LIBS})
endfunction()

# brindle_windows_library(NAME SOURCES... [LIBS ...]): the windows above a logic library.
function(brindle_windows_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC Qt6::Widgets Qt6::Svg brindle_flags ${ARG_LIBS})
endfunction()

# brindle_add_test(NAME SOURCES... [LIBS ...] [ENV ...])
# One QtTest executable per unit; runs headless with a silent audio driver.
function(brindle_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test brindle_test_support brindle_flags ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  # A sanitized build runs several times slower; scripts/test.sh stretches its
  # tests' deadlines (BRINDLE_TEST_TIME_SCALE) and the limit of a whole test
  # follows.
  set(timeout 300)
  if(BRINDLE_SANITIZE)
    set(timeout 1200)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy;BRINDLE_SOURCE_DIR=${CMAKE_SOURCE_DIR};BRINDLE_PROGRAM_DIR=${BRINDLE_PROGRAM_DIR};${ARG_ENV}"
    TIMEOUT ${timeout})
endfunction()
