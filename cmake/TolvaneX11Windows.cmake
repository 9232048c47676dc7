# JUCE 7.0.5 places its X11 windows with north-west gravity: a position it asks for is where the
# window manager's frame goes, so it subtracts the frame's size (_NET_FRAME_EXTENTS) itself. That
# size is unknown until the window manager has framed the window, and JUCE keeps the last one it
# read: a window placed before it knew its frame lands a frame lower, and once the window manager
# has ended every later placement (JUCE makes one whenever a window repaints after a few idle
# seconds) moves the window up and left by the size of a frame that is no longer there.
#
# With static gravity a window manager frames a window around the place asked for, and takes a
# position asked for later as the window's own (ICCCM 4.1.2.3, 4.1.5); without a window manager
# the position is the window's anyway. The window system is compiled here from a copy that asks
# for static gravity and subtracts nothing; juce_gui_basics from a copy that includes it. A JUCE
# without the fault is compiled as it is (cmake/TolvaneJucePatch.cmake).
include("${CMAKE_CURRENT_LIST_DIR}/TolvaneJucePatch.cmake")
set(tolvane_gui_dir "${JUCE_MODULES_DIR}/juce_gui_basics")

set(tolvane_xws_position_hints [=[
            hints->flags  = USSize | USPosition;
]=])
set(tolvane_xws_position_hints_static [=[
            hints->flags  = USSize | USPosition | PWinGravity;
            hints->win_gravity = StaticGravity;
]=])

set(tolvane_xws_move [=[
        const auto nativeWindowBorder = [&]() -> BorderSize<int>
        {
            if (const auto& frameSize = peer->getFrameSizeIfPresent())
                return frameSize->multipliedBy (peer->getPlatformScaleFactor());

            return {};
        }();

        X11Symbols::getInstance()->xMoveResizeWindow (display, windowH,
                                                      newBounds.getX() - nativeWindowBorder.getLeft(),
                                                      newBounds.getY() - nativeWindowBorder.getTop(),
]=])
set(tolvane_xws_move_static [=[
        X11Symbols::getInstance()->xMoveResizeWindow (display, windowH,
                                                      newBounds.getX(),
                                                      newBounds.getY(),
]=])

# The size limits replace the whole WM_NORMAL_HINTS too: they keep the gravity.
set(tolvane_xws_limits [=[
            hints->flags = PMinSize | PMaxSize;
        }

        X11Symbols::getInstance()->xSetWMNormalHints (display, windowH, hints.get());
]=])
set(tolvane_xws_limits_static [=[
            hints->flags = PMinSize | PMaxSize;
        }

        hints->flags |= PWinGravity;
        hints->win_gravity = StaticGravity;
        X11Symbols::getInstance()->xSetWMNormalHints (display, windowH, hints.get());
]=])

tolvane_patch_juce_file(tolvane_xws_text "${tolvane_gui_dir}/native/x11/juce_linux_XWindowSystem.cpp"
    "Static gravity for X11 windows"
    "${tolvane_xws_position_hints}" "${tolvane_xws_position_hints_static}"
    "${tolvane_xws_move}" "${tolvane_xws_move_static}"
    "${tolvane_xws_limits}" "${tolvane_xws_limits_static}")
set(tolvane_gui_copy_dir "${CMAKE_BINARY_DIR}/juce_gui_basics")
set(tolvane_xws_copy "${tolvane_gui_copy_dir}/juce_linux_XWindowSystem.cpp")
if(tolvane_xws_text)
    # The module's unity file, the window system's include pointing at the copy.
    tolvane_patch_juce_file(tolvane_gui_text "${tolvane_gui_dir}/juce_gui_basics.cpp" "Static gravity for X11 windows"
        "#include \"native/x11/juce_linux_XWindowSystem.cpp\"" "#include \"${tolvane_xws_copy}\"")
endif()

if(tolvane_xws_text AND tolvane_gui_text)
    file(CONFIGURE OUTPUT "${tolvane_xws_copy}" CONTENT "${tolvane_xws_text}" @ONLY)

    # Its other includes made absolute.
    string(REGEX REPLACE "#include \"([^/\"][^\"]*)\"" "#include \"${tolvane_gui_dir}/\\1\"" tolvane_gui_text "${tolvane_gui_text}")
    set(tolvane_gui_copy "${tolvane_gui_copy_dir}/juce_gui_basics.cpp")
    file(CONFIGURE OUTPUT "${tolvane_gui_copy}" CONTENT "${tolvane_gui_text}" @ONLY)

    get_target_property(tolvane_gui_sources juce_gui_basics INTERFACE_SOURCES)
    list(TRANSFORM tolvane_gui_sources REPLACE ".*/juce_gui_basics/juce_gui_basics\\.cpp$" "${tolvane_gui_copy}")
    set_target_properties(juce_gui_basics PROPERTIES INTERFACE_SOURCES "${tolvane_gui_sources}")
endif()
