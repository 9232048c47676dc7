# A warning in our own sources fails the build when TOLVANE_WERROR is on (CI turns it on). JUCE's
# sources, in tolvane_juce and in the plug-in's own copy, are not ours and are left out, so a
# newer compiler or library that warns about them still builds.
option(TOLVANE_WERROR "Treat compiler warnings in our own sources as errors" OFF)

set(TOLVANE_WERROR_FLAGS)
if(TOLVANE_WERROR)
    set(TOLVANE_WERROR_FLAGS -Werror)
endif()
