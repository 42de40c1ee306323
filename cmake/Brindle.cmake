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

# BRINDLE_PRECOMPILED_HEADERS: the Qt and standard headers that most files
# include are parsed once per build instead of once per file: one
# precompiled header for the logic (Qt Core), one for the windows (Qt Widgets
# too), each made once and reused by every target of its kind
# (brindle_precompile_headers, called last). Reuse needs the same compiler
# flags everywhere, which brindle_flags gives; the fuzz targets, built with
# flags of their own, parse their headers as usual.
option(BRINDLE_PRECOMPILED_HEADERS "Precompile the Qt headers most files include" ON)
set(BRINDLE_LOGIC_HEADERS
  <QByteArray> <QByteArrayView> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList>
  <QObject> <QPointer> <QSet> <QString> <QStringList> <QTimer> <QUrl> <QVariant>
  <algorithm> <array> <atomic> <functional> <memory> <optional> <string> <vector>)
set(BRINDLE_WINDOWS_HEADERS ${BRINDLE_LOGIC_HEADERS}
  <QAbstractButton> <QApplication> <QCloseEvent> <QGridLayout> <QGroupBox> <QHBoxLayout>
  <QHeaderView> <QLabel> <QLineEdit> <QListView> <QMenuBar> <QPainter> <QPlainTextEdit>
  <QPushButton> <QScreen> <QScrollBar> <QTextEdit> <QTreeView> <QVBoxLayout> <QWidget>)

# A target that holds one of the two precompiled headers.
function(brindle_add_precompiled_headers name qt headers)
  add_library(${name} OBJECT ${CMAKE_SOURCE_DIR}/cmake/precompiled_headers.cpp)
  target_link_libraries(${name} PRIVATE ${qt} brindle_flags)
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()
if(BRINDLE_PRECOMPILED_HEADERS)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CCACHE_PROGRAM)
    # Lets ccache cache what is built on the precompiled headers.
    target_compile_options(brindle_flags INTERFACE -fpch-preprocess)
  endif()
  brindle_add_precompiled_headers(brindle_logic_headers Qt6::Core "${BRINDLE_LOGIC_HEADERS}")
  brindle_add_precompiled_headers(brindle_windows_headers Qt6::Widgets "${BRINDLE_WINDOWS_HEADERS}")
endif()

# Every target defined in `dir` and the folders below it.
function(brindle_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    brindle_targets_below(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Call last, from the top folder: every target of ours that compiles against
# Qt reuses the precompiled header of its kind. Targets without Qt (the
# firewall helper, the sound generator) and the fuzz targets are left alone.
function(brindle_precompile_headers)
  if(NOT BRINDLE_PRECOMPILED_HEADERS)
    return()
  endif()
  brindle_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR target MATCHES "^fuzz_")
      continue()
    endif()
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(NOT "brindle_flags" IN_LIST direct)
      continue()
    endif()
    brindle_links(${target} Qt6::Core qt)
    if(NOT qt)
      continue()
    endif()
    brindle_links_widgets(${target} widgets)
    if(widgets)
      target_precompile_headers(${target} REUSE_FROM brindle_windows_headers)
    else()
      target_precompile_headers(${target} REUSE_FROM brindle_logic_headers)
    endif()
  endforeach()
endfunction()
