# JUCE 7.0.5's VST3 wrapper on Linux forgets a host's run loop for every open editor when one
# editor closes: its set of run loops is a multiset, and closing a view erases every entry of
# that loop, not one. Hosts hand all views the same loop, so once a plug-in instance's editor
# goes, the editors of the other instances of the bundle get no more X events, timers or
# messages: they never paint again and ignore the mouse. The wrapper is compiled here from a
# copy that erases one entry.
# It also answers a host's question for the parameter of a MIDI controller with any channel and
# controller number, reading its [16][kCountCtrlNumber] table at whatever is asked: 130
# (kCountCtrlNumber itself) reads past the row, and for channel 15 past the table. The copy
# answers only for the channels and controllers in the table.
# And it tells the plug-in a host's sample time below 0 as 0: a host playing a pre-roll or
# count-in before the song's start would seem to stand on one sample for every block until it
# passes 0, as if it located there each block. The copy passes the host's time as it comes.
# A JUCE without the faults is compiled as it is (cmake/TolvaneJucePatch.cmake).
include("${CMAKE_CURRENT_LIST_DIR}/TolvaneJucePatch.cmake")
set(tolvane_wrapper_dir "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
tolvane_patch_juce_file(tolvane_wrapper_text "${tolvane_wrapper_dir}/VST3/juce_VST3_Wrapper.cpp"
    "One run loop entry erased per closed VST3 editor, MIDI controller assignments within the table, the host's sample time as it comes"
    "hostRunLoops.erase (runLoop);"
    "{ const auto one = hostRunLoops.find (runLoop); if (one != hostRunLoops.end()) hostRunLoops.erase (one); }"
    "        resultID = midiControllerToParameter[channel][midiControllerNumber];"
    "        if (! isPositiveAndBelow ((int) channel, (int) numMIDIChannels) || ! isPositiveAndBelow ((int) midiControllerNumber, (int) Vst::kCountCtrlNumber))
            return kResultFalse;

        resultID = midiControllerToParameter[channel][midiControllerNumber];"
    "info.setTimeInSamples (jmax ((juce::int64) 0, processContext.projectTimeSamples));"
    "info.setTimeInSamples ((juce::int64) processContext.projectTimeSamples);")

if(tolvane_wrapper_text)
    # The copy lives elsewhere: its own includes are made absolute.
    string(REPLACE "#include \"../utility/" "#include \"${tolvane_wrapper_dir}/utility/"
        tolvane_wrapper_text "${tolvane_wrapper_text}")

    set(tolvane_wrapper_copy "${CMAKE_BINARY_DIR}/vst3_wrapper/juce_VST3_Wrapper.cpp")
    file(CONFIGURE OUTPUT "${tolvane_wrapper_copy}" CONTENT "${tolvane_wrapper_text}" @ONLY)

    get_target_property(tolvane_wrapper_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    list(TRANSFORM tolvane_wrapper_sources REPLACE ".*/juce_audio_plugin_client_VST3\\.cpp$" "${tolvane_wrapper_copy}")
    set_target_properties(juce_audio_plugin_client_VST3 PROPERTIES INTERFACE_SOURCES "${tolvane_wrapper_sources}")
endif()
