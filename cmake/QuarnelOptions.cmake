# Warnings and sanitizers for the project's own targets.

# The project's warning flags, for its own sources only: JUCE's sources (compiled in qrn_juce, or
# added to a target by a JUCE module) keep JUCE's own flags. With QRN_WERROR every warning stops the
# build, as in the test command.
set(qrn_warning_flags -Wall -Wextra)
if(QRN_WERROR)
  list(APPEND qrn_warning_flags -Werror)
endif()

# For a target whose every source is the project's.
function(qrn_warnings target)
  target_compile_options(${target} PRIVATE ${qrn_warning_flags})
endfunction()

# For the project's sources of a target that also compiles JUCE's (a module's sources come in with
# the module target it links).
function(qrn_source_warnings)
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${qrn_warning_flags}")
endfunction()

# clang (the AddressSanitizer and fuzz tree) passes a deleted object's size to operator delete only
# when asked, as g++ does by default in C++14 and later: the tests that count what is freed by its
# size (the engine's hand-over) need the same calls from both compilers.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fsized-deallocation>)
endif()

if(QRN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(QRN_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(QRN_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# With QRN_UNITY a target's sources are compiled QRN_UNITY_BATCH at a time, each batch one unit
# that includes them (each keeps its own file name and lines in __FILE__, in diagnostics and in
# failures): the headers the sources share, the standard library's, Google Test's, the JSON
# library's and JUCE's, are parsed and their templates instantiated once per unit rather than once
# per file. Measured on g++ (processor seconds): the core's 15 test files take 92 s one by one, 48 s
# four to a unit, 35 s eight, 30 s in one; the interface's 24 test files 201 s one by one, 50 s eight
# to a unit, 32 s in one, its library's 29 sources 55 s eight to a unit and 32 s in one. Sixteen
# keeps most of that and leaves a touched file's unit at about half a minute. A source that must
# stay alone sets SKIP_UNITY_BUILD_INCLUSION. The sources of one target share their unnamed
# namespaces and file-scope names: two files of a target may not define the same one.
set(QRN_UNITY_BATCH 16 CACHE STRING "Sources per unit with QRN_UNITY (0: all of a target's)")
function(qrn_unity target)
  if(QRN_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QRN_UNITY_BATCH})
  endif()
endfunction()

# A static library per folder from the sources it holds, linking the libraries below it.
function(qrn_library name)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
  qrn_warnings(${name})
  qrn_unity(${name})
endfunction()
