# Shared build rules: warnings, sanitizers, and one helper each for libraries and test binaries.

# -Wno-restrict (GCC only): GCC 12 reports false overlaps inside std::string concatenation at -O3.
set(VELLUTAB_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
    -Woverloaded-virtual $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict> -Werror)

if(VELLUTAB_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# Folder of the data shared beside the repository (test files, format notes); tests skip what is absent.
get_filename_component(VELLUTAB_SHARED_DIR "${PROJECT_SOURCE_DIR}/../shared" ABSOLUTE)

# vellutab_library(NAME SOURCES ... PUBLIC ... PRIVATE ...)
# One static library per source folder, linking only lower layers: PUBLIC those whose headers a
# header of this library includes, PRIVATE the rest (scripts/check-deps checks both).
# Without SOURCES it is a library of headers alone, whose dependencies are all PUBLIC.
function(vellutab_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  if(NOT ARG_SOURCES)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_compile_options(${name} PRIVATE ${VELLUTAB_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

# vellutab_test(NAME SOURCES ... DEPENDS ...)
# One GoogleTest binary per library; every test case becomes a CTest test.
function(vellutab_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VELLUTAB_WARNINGS})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_compile_definitions(${name} PRIVATE VELLUTAB_SHARED_DIR="${VELLUTAB_SHARED_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()
