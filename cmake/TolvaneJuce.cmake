# JUCE's module targets carry their .cpp files, so every target that links them compiles JUCE
# again. We compile JUCE once into `tolvane_juce` (program, tests, benchmarks, fuzzers) and let
# our own code see only the headers and settings through `tolvane_juce_headers`. The plug-in
# compiles its own copy, because JUCE's plug-in wrapper needs its own settings.

set(TOLVANE_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors juce_audio_utils)

# Settings every piece of code that includes JUCE must agree on.
set(TOLVANE_JUCE_SETTINGS
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    LINUX=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_LV2=0)

add_library(tolvane_juce_headers INTERFACE)
target_include_directories(tolvane_juce_headers SYSTEM INTERFACE
    $<TARGET_PROPERTY:juce::juce_core,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(tolvane_juce_headers INTERFACE
    ${TOLVANE_JUCE_SETTINGS}
    $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)
foreach(module IN LISTS TOLVANE_JUCE_MODULES)
    target_compile_definitions(tolvane_juce_headers INTERFACE JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()

# System libraries JUCE's modules need at link time.
add_library(tolvane_juce_system_libs INTERFACE)
target_link_libraries(tolvane_juce_system_libs INTERFACE
    juce::pkgconfig_JUCE_CURL_LINUX_DEPS
    juce::pkgconfig_JUCE_IMG_LINUX_DEPS
    juce::pkgconfig_juce_graphics_LINUX_DEPS
    juce::pkgconfig_juce_audio_devices_LINUX_DEPS
    PkgConfig::TOLVANE_AUDIO_FORMATS
    z rt dl pthread)

# JUCE opens the X libraries itself and closes them at shutdown; under the leak checker that
# turns the libraries' own bookkeeping into reported leaks. Linked from the start they stay.
if(TOLVANE_SANITIZER STREQUAL "address")
    target_link_libraries(tolvane_juce_system_libs INTERFACE
        -Wl,--no-as-needed X11 Xext Xrandr Xcursor Xinerama -Wl,--as-needed)
endif()

# The one compiled copy of JUCE for everything but the plug-in. It also hosts VST3 plug-ins,
# which the plug-in tests use.
function(tolvane_add_juce_library name)
    add_library(${name} STATIC)
    foreach(module IN LISTS TOLVANE_JUCE_MODULES)
        target_link_libraries(${name} PRIVATE juce::${module})
    endforeach()
    target_link_libraries(${name}
        PRIVATE juce::juce_recommended_config_flags juce::juce_recommended_lto_flags
        PUBLIC tolvane_juce_headers tolvane_juce_system_libs)
    target_compile_definitions(${name}
        PRIVATE JUCE_STANDALONE_APPLICATION=1
        PUBLIC JUCE_PLUGINHOST_VST3=1)
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET default)
    tolvane_light_debug_info(${name})
    # JUCE 7.0.5 still asks curl for the content length the old way, which curl now marks deprecated.
    target_compile_definitions(${name} PRIVATE CURL_DISABLE_DEPRECATION)
endfunction()

# Binary resources (resources/*) become a byte array each, through JUCE's binary-data generator.
function(tolvane_embed_resources target)
    file(GLOB resources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/resources/*")
    list(FILTER resources EXCLUDE REGEX "README|\\.md$")
    if(resources)
        juce_add_binary_data(tolvane_resources NAMESPACE TolvaneResources HEADER_NAME TolvaneResources.h
            SOURCES ${resources})
        set_target_properties(tolvane_resources PROPERTIES POSITION_INDEPENDENT_CODE ON
            CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
        target_link_libraries(${target} PUBLIC tolvane_resources)
    endif()
endfunction()
