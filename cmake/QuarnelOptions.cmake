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

# A static library per folder from the sources it holds, linking the libraries below it.
function(qrn_library name)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
  qrn_warnings(${name})
endfunction()
