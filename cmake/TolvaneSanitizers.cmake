# Sanitizer builds of the checks (scripts/checks.sh). Applied to every target, JUCE included.
set(TOLVANE_SANITIZER "" CACHE STRING "address (with undefined), thread or realtime")
option(TOLVANE_BUILD_FUZZERS "Build the libFuzzer harnesses (clang only)" OFF)

set(tolvane_sanitizer_flags)
if(TOLVANE_SANITIZER STREQUAL "address")
    set(tolvane_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined)
elseif(TOLVANE_SANITIZER STREQUAL "thread")
    set(tolvane_sanitizer_flags -fsanitize=thread)
elseif(TOLVANE_SANITIZER STREQUAL "realtime")
    set(tolvane_sanitizer_flags -fsanitize=realtime)
    # Newer clang rejects a template constructor in JUCE 7.0.5's plug-in instance header that
    # is never instantiated; parsing template bodies on use gets past it.
    add_compile_options(-fdelayed-template-parsing)
    add_compile_definitions(TOLVANE_REALTIME_SANITIZER=1)
elseif(NOT TOLVANE_SANITIZER STREQUAL "")
    message(FATAL_ERROR "Unknown TOLVANE_SANITIZER '${TOLVANE_SANITIZER}'")
endif()

if(tolvane_sanitizer_flags OR TOLVANE_BUILD_FUZZERS)
    add_compile_definitions(TOLVANE_SANITIZED=1)
endif()

if(tolvane_sanitizer_flags)
    add_compile_options(${tolvane_sanitizer_flags} -fno-omit-frame-pointer)
    add_link_options(${tolvane_sanitizer_flags})
endif()

if(TOLVANE_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "The fuzzers need clang")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
