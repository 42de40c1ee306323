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

function(brindle_fuzz_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  list(FILTER targets INCLUDE REGEX "^fuzz_")
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    brindle_fuzz_targets_below(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Call last, from the top folder: the target brindle_fuzzers builds every
# fuzz_* executable, and <build>/fuzzers.txt names each one with its path and
# its seed folder (tests/<subsystem>/corpus/<name>, which may be absent), one
# tab-separated line per target, for scripts/test.sh.
function(brindle_collect_fuzzers)
  if(NOT BRINDLE_FUZZ)
    return()
  endif()
  brindle_fuzz_targets_below(${CMAKE_SOURCE_DIR} fuzzers)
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
