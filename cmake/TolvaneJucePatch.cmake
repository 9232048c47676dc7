# Mends of faults in JUCE's own sources: the file is read from the installed JUCE, patched, and a
# copy of it compiled instead (the callers swap the copy in). Configure runs again when the JUCE
# file changes.
#
# tolvane_patch_juce_file(<var> <file> <mend> [<old> <new>]...)
# Sets <var> to the file's text (line ends made \n) with every <old> replaced by its <new>. When
# the file is missing or one of the <old> texts is not in it (another JUCE, fixed or changed),
# <var> is empty and a message says that the mend is not applied: JUCE is then compiled as it is.
# (The texts are taken one argument each, so the semicolons of C++ stay in them.)
function(tolvane_patch_juce_file var file mend)
    set(${var} "" PARENT_SCOPE)

    if(NOT EXISTS "${file}")
        message(WARNING "${mend}: not applied, ${file} does not exist")
        return()
    endif()

    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
    file(READ "${file}" text)
    string(REPLACE "\r\n" "\n" text "${text}")

    set(argc ${ARGC})
    tolvane_replace_mend_pairs()
    set(${var} "${text}" PARENT_SCOPE)
endfunction()

# tolvane_mend_juce_text(<var> <file> <mend> [<old> <new>]...)
# The same on the text of <file> already read into <var> (and perhaps mended before): when one of
# the <old> texts is not in it, <var> stays as it was and a message says that this mend is not
# applied.
function(tolvane_mend_juce_text var file mend)
    set(text "${${var}}")
    set(argc ${ARGC})
    tolvane_replace_mend_pairs()
    set(${var} "${text}" PARENT_SCOPE)
endfunction()

# The body both share, run in the calling function: replaces in `text` every <old> given to that
# function from its fourth argument on by its <new>, or returns from the function when one is not
# there. A macro, so that the texts stay one argument each: handed on to a function they would be
# split at their semicolons.
macro(tolvane_replace_mend_pairs)
    math(EXPR pairs "(${argc} - 3) / 2")
    math(EXPR odd "(${argc} - 3) % 2")
    if(odd)
        message(FATAL_ERROR "${mend}: the texts come in pairs")
    endif()

    if(pairs GREATER 0)
        # Every part is looked for before any is replaced: a mend applies whole or not at all.
        math(EXPR last "${pairs} - 1")
        foreach(pair RANGE ${last})
            math(EXPR old "3 + 2 * ${pair}")
            string(FIND "${text}" "${ARGV${old}}" at)
            if(at EQUAL -1)
                message(WARNING "${mend}: not applied, ${file} does not hold the text it mends")
                return()
            endif()
        endforeach()

        foreach(pair RANGE ${last})
            math(EXPR old "3 + 2 * ${pair}")
            math(EXPR new "${old} + 1")
            string(REPLACE "${ARGV${old}}" "${ARGV${new}}" text "${text}")
        endforeach()
    endif()
endmacro()

# tolvane_use_juce_copy(<module> <file> <text>)
# Has <module> compiled with <text> in place of its source <file> (the path its unity file
# includes, inside the module's folder): the text is written to a copy in the build folder, which
# tolvane_swap_in_juce_copies(<module>) then has the module's unity file include instead.
function(tolvane_use_juce_copy module file text)
    file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/${module}/${file}" CONTENT "${text}" @ONLY)
    set_property(GLOBAL APPEND PROPERTY TOLVANE_JUCE_COPIES_${module} "${file}")
endfunction()

# tolvane_use_juce_header_copy(<module> <file> <text>)
# The same for a header of <module> that its module header includes (a path inside the module's
# folder): every file that includes the module, JUCE's own and ours, then reads <text> in its
# place (tolvane_swap_in_juce_copies). For what is defined in a header, inline, and so compiled
# into every file that uses it.
# The copies stay JUCE's headers to the compiler (its system headers where JUCE's are).
function(tolvane_use_juce_header_copy module file text)
    file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/juce_headers/${module}/${file}"
         CONTENT "#pragma GCC system_header\n${text}" @ONLY)
    set_property(GLOBAL APPEND PROPERTY TOLVANE_JUCE_HEADER_COPIES_${module} "${file}")
endfunction()

# tolvane_swap_in_juce_copies(<module>)
# Compiles <module> from a copy of its unity file that includes the copies made for it, once all
# of them are made. Nothing changes when none was made, or when the unity file does not include a
# copied file as expected (another JUCE): the module is then compiled as it is.
# With header copies, the module header is copied too, into a folder that every target of this
# folder and below searches first (so it must be called before they are made): its copy includes
# each of its headers as <module/header>, found in that folder for a copied one and in JUCE's
# otherwise, and the module's unity file includes that copy.
function(tolvane_swap_in_juce_copies module)
    get_property(files GLOBAL PROPERTY TOLVANE_JUCE_COPIES_${module})
    get_property(headers GLOBAL PROPERTY TOLVANE_JUCE_HEADER_COPIES_${module})
    if(NOT files AND NOT headers)
        return()
    endif()

    set(pairs)
    foreach(file IN LISTS files)
        list(APPEND pairs "#include \"${file}\"" "#include \"${CMAKE_BINARY_DIR}/${module}/${file}\"")
    endforeach()

    if(headers)
        set(module_header "${JUCE_MODULES_DIR}/${module}/${module}.h")
        set(header_pairs)
        foreach(header IN LISTS headers)
            list(APPEND header_pairs "#include \"${header}\"" "#include <${module}/${header}>")
        endforeach()
        tolvane_patch_juce_file(header_text "${module_header}" "The mended headers of ${module}" ${header_pairs})
        if(header_text)
            # Its other headers from JUCE's folder, through the search path as well.
            string(REGEX REPLACE "#include \"([^/\"][^\"]*)\"" "#include <${module}/\\1>" header_text "${header_text}")
            file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/juce_headers/${module}/${module}.h"
                 CONTENT "#pragma GCC system_header\n${header_text}" @ONLY)
            include_directories(BEFORE "${CMAKE_BINARY_DIR}/juce_headers")
            list(APPEND pairs "#include \"${module}.h\"" "#include <${module}/${module}.h>")
        endif()
    endif()

    set(unity "${JUCE_MODULES_DIR}/${module}/${module}.cpp")
    tolvane_patch_juce_file(text "${unity}" "The mended copies of ${module}" ${pairs})
    if(NOT text)
        return()
    endif()

    # Its other includes made absolute.
    string(REGEX REPLACE "#include \"([^/\"][^\"]*)\"" "#include \"${JUCE_MODULES_DIR}/${module}/\\1\"" text "${text}")
    set(copy "${CMAKE_BINARY_DIR}/${module}/${module}.cpp")
    file(CONFIGURE OUTPUT "${copy}" CONTENT "${text}" @ONLY)

    get_target_property(sources ${module} INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE ".*/${module}/${module}\\.cpp$" "${copy}")
    set_target_properties(${module} PROPERTIES INTERFACE_SOURCES "${sources}")
endfunction()
