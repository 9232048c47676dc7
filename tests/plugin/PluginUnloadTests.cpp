// The plug-in's library unloaded by its host, as a host does once the last instance and the
// factory are gone: the library must leave the process, and whatever the plug-in set up for the
// whole process must go with it. A host of this test's own (unload/UnloadHost.cpp) loads the
// bundle, plays it, opens and closes an editor, deletes the instance and unloads the library,
// which must then be gone from its maps; in the address build LeakSanitizer also looks at that
// process as it ends.

#include "DynamicSymbols.h"
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <cstdlib>

// What the loader reads in the library before any of its code runs. The library defines for
// the host only the entry points a VST3 host looks up: any other symbol it showed (our classes,
// a global such as chordRootNames, a vtable) would bind to a symbol of that name in the host or
// another plug-in, and our constructors would build into the other's object. A GNU unique
// symbol (an inline function's static, a template's static member, compiled by GCC) makes glibc
// keep the library loaded for the rest of the process. Trimming the heap would walk the host's arenas
// while its audio thread allocates from them: the library does not even contain the call.
TEST (PluginUnload, TheLibraryShowsOnlyItsEntryPointsAndNothingThatKeepsItLoadedNorTrimsTheHeap)
{
    const auto symbols = readDynamicSymbols (juce::File (TOLVANE_VST3_BINARY));
    ASSERT_GT (symbols.size(), 10u);

    juce::StringArray entryPoints, shown, unique, trims;

    for (const auto& symbol : symbols)
    {
        if (symbol.defined && symbol.binding != STB_LOCAL)
        {
            if (symbol.name == "GetPluginFactory" || symbol.name == "ModuleEntry" || symbol.name == "ModuleExit")
                entryPoints.add (symbol.name);
            else
                shown.add (symbol.name);
        }

        if (symbol.binding == STB_GNU_UNIQUE)
            unique.add (symbol.name);

        if (symbol.name.startsWith ("malloc_trim"))
            trims.add (symbol.name);
    }

    entryPoints.sort (false);
    EXPECT_EQ (entryPoints, (juce::StringArray { "GetPluginFactory", "ModuleEntry", "ModuleExit" }));
    const auto shownCount = shown.size();
    shown.removeRange (20, shownCount);
    EXPECT_EQ (shownCount, 0) << "first ones: " << shown.joinIntoString (" ");
    EXPECT_TRUE (unique.isEmpty()) << unique.size() << ": " << unique.joinIntoString (" ");
    EXPECT_TRUE (trims.isEmpty()) << trims.joinIntoString (" ");
}

TEST (PluginUnload, NothingIsLeftBehindWhenTheLibraryGoesWithOrWithoutAnEditor)
{
   #ifndef TOLVANE_UNLOAD_HOST
    GTEST_SKIP() << "the unload host is built in the plain and the address builds";
   #else
    // A home of its own whose settings send the editor's update check to a closed port of this
    // machine, with no list fetched yet: the check runs, as it does in a fresh account.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("tolvane-unload-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    const auto settings = home.getChildFile (".config/LUMR AUDIO/Tolvane/ApplicationSetting.xml");
    ASSERT_TRUE (settings.getParentDirectory().createDirectory());
    ASSERT_TRUE (settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                           "<Tolvane><UpdateCheck endpoint=\"http://127.0.0.1:9/updates.xml\"/></Tolvane>\n"));

    const juce::String ownHome (std::getenv ("HOME"));
    const juce::String options (std::getenv ("ASAN_OPTIONS") != nullptr ? std::getenv ("ASAN_OPTIONS") : "");

    for (const char* role : { "plain", "editor" })
    {
        SCOPED_TRACE (role);
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("ASAN_OPTIONS", (options + ":detect_leaks=1").toRawUTF8(), 1);
        juce::ChildProcess host;
        const bool started = host.start (juce::StringArray { TOLVANE_UNLOAD_HOST, TOLVANE_VST3_BINARY,
                                                             PluginHost::getBundle().getFullPathName(), role });
        setenv ("ASAN_OPTIONS", options.toRawUTF8(), 1);
        setenv ("HOME", ownHome.toRawUTF8(), 1);
        ASSERT_TRUE (started);

        const auto output = host.readAllProcessOutput();
        ASSERT_TRUE (host.waitForProcessToFinish (120000));
        EXPECT_TRUE (output.contains ("unloaded")) << output;
        EXPECT_FALSE (output.contains ("LeakSanitizer")) << output;
        EXPECT_EQ (host.getExitCode(), 0u) << output;
    }

    home.deleteRecursively();
   #endif
}
