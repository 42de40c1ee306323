# Sanitizer and fuzzing builds. Each lives in a build folder of its own
# (scripts/test.sh uses build-asan and build-fuzz); neither is for shipping.

# BRINDLE_SANITIZE: every target of ours is compiled and linked with
# AddressSanitizer (leak checking included) and UndefinedBehaviorSanitizer.
# The first report ends the process with a failure, so a test that trips one
# fails rather than printing a warning nobody reads.
if(BRINDLE_SANITIZE)
  set(brindle_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  target_compile_options(brindle_flags INTERFACE ${brindle_sanitize_flags})
  target_link_options(brindle_flags INTERFACE ${brindle_sanitize_flags})
endif()

# BRINDLE_FUZZ: libFuzzer targets (clang only). All our code is compiled with
# the fuzzer's coverage hooks, so a target that links a logic library sees
# that library's branches; only the fuzz targets link libFuzzer itself.
if(BRINDLE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "BRINDLE_FUZZ needs clang: -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  if(BRINDLE_SANITIZE)
    message(FATAL_ERROR "BRINDLE_FUZZ already sanitizes; leave BRINDLE_SANITIZE off in a fuzz build")
  endif()
  target_compile_options(brindle_flags INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(brindle_flags INTERFACE -fsanitize=address,undefined)
endif()

# brindle_add_fuzzer(NAME SOURCES... [LIBS ...]): a libFuzzer target. Nothing
# happens unless BRINDLE_FUZZ is on. Every target whose name starts with fuzz_
# is found by brindle_collect_fuzzers(), however it was added.
function(brindle_add_fuzzer name)
  if(NOT BRINDLE_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE Qt6::Core brindle_flags ${ARG_LIBS})
endfunction()

# Call last, from the top folder: the target brindle_fuzzers builds every
# fuzz_* executable, and <build>/fuzzers.txt names each one with its path and
# its folder of starting inputs (tests/<subsystem>/corpus/<name>, which may be absent), one
# tab-separated line per target, for scripts/test.sh.
function(brindle_collect_fuzzers)
  if(NOT BRINDLE_FUZZ)
    return()
  endif()
  brindle_targets_below(${CMAKE_SOURCE_DIR} fuzzers)
  list(FILTER fuzzers INCLUDE REGEX "^fuzz_")
  list(SORT fuzzers)
  set(lines "")
  foreach(fuzzer IN LISTS fuzzers)
    get_target_property(source_dir ${fuzzer} SOURCE_DIR)
    string(APPEND lines "${fuzzer}\t$<TARGET_FILE:${fuzzer}>\t${source_dir}/corpus/${fuzzer}\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzzers.txt CONTENT "${lines}")
  add_custom_target(brindle_fuzzers)
  if(fuzzers)
    add_dependencies(brindle_fuzzers ${fuzzers})
  endif()
  message(STATUS "Fuzz targets: ${fuzzers}")
endfunction()

# True in ${out} when target (or anything it links, however deep) links
# `library`.
function(brindle_links target library out)
  set(seen "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    if(current STREQUAL library)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    get_target_property(type ${current} TYPE)
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue() # Qt's own libraries: only the name above matters
    endif()
    set(libraries "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND libraries ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND libraries ${interface})
    endif()
    list(APPEND pending ${libraries})
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(brindle_links_widgets target out)
  brindle_links(${target} Qt6::Widgets links)
  set(${out} ${links} PARENT_SCOPE)
endfunction()

# Call last, from the top folder, in a BRINDLE_SANITIZE build: the target
# brindle_sanitized_tests builds every unit test (tst_*) that does not link
# Qt Widgets (the logic and platform tests), and <build>/sanitized_tests.txt
# names them, one a line, for scripts/test.sh. The widget tests stay out: they
# would double the sanitized build for code that the logic tests reach anyway.
# Adding a tst_* target is enough to have it run sanitized.
function(brindle_collect_sanitized_tests)
  if(NOT BRINDLE_SANITIZE OR NOT BRINDLE_BUILD_TESTS)
    return()
  endif()
  brindle_targets_below(${CMAKE_SOURCE_DIR} tests)
  list(FILTER tests INCLUDE REGEX "^tst_")
  # Tests whose work is mostly done by other programs, which are not built
  # with the sanitizers; the code of ours they reach is covered elsewhere.
  set(unsanitized
    tst_wine_prefix_hives # wineboot, reg and wineserver make and edit a real prefix
  )
  list(REMOVE_ITEM tests ${unsanitized})
  set(logic_tests "")
  foreach(test IN LISTS tests)
    brindle_links_widgets(${test} widgets)
    if(NOT widgets)
      list(APPEND logic_tests ${test})
    endif()
  endforeach()
  list(SORT logic_tests)
  list(JOIN logic_tests "\n" lines)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/sanitized_tests.txt CONTENT "${lines}\n")
  add_custom_target(brindle_sanitized_tests)
  if(logic_tests)
    add_dependencies(brindle_sanitized_tests ${logic_tests})
  endif()
endfunction()
