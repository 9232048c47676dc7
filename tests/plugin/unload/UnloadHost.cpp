// A plug-in host for the unload test, made as the plug-in validators are: its framework is built
// without libcurl, so the libraries only the plug-in needs come and go with it. It loads the
// bundle, restores a song, plays blocks, opens and closes an editor when asked, deletes the
// instance and shuts its framework down, which unloads the library: it must then be gone from
// the process's maps. In the address build the leak checker then looks at the process as it ends.
//   tolvane_unload_host <plug-in binary> <bundle> editor|plain

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <X11/Xlib.h>

namespace
{
// Xlib's default handler ends the process on any protocol error; an editor's window destroyed
// with its host's window is asked about afterwards (BadWindow), as in any host.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

const char* const songText = "<Tolvane xmlver=\"1\" bpm=\"120\" viewMode=\"pattern\"><Memo/><Patterns>"
                             "<Pattern numBeats=\"4\" uuid=\"p1\" name=\"P1\" lastSelectedTrack=\"t1\">"
                             "<Track uuid=\"t1\" size=\"16\" subdiv=\"4\" name=\"T1\" rec=\"1\" selected=\"1\" "
                             "midiOutChannel=\"1\"><Notes><Note Index=\"0\" NoteNo=\"60\" DurationTick=\"120\" "
                             "Velocity=\"0.8\" SubstepDiv=\"1\"/></Notes></Track></Pattern></Patterns>"
                             "<Songs><Song/></Songs></Tolvane>";

// The plug-in's own chunk (no file, not modified, the song) as a JUCE host hands it over.
void restoreSong (juce::AudioPluginInstance& plugin)
{
    juce::MemoryOutputStream chunk;
    chunk.writeString ({});
    chunk.writeBool (false);
    chunk << songText;

    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (chunk.getMemoryBlock().toBase64Encoding());
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (xml, state);
    plugin.setStateInformation (state.getData(), (int) state.getSize());
}

int run (const juce::String& bundle, bool withEditor)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, bundle);

    if (descriptions.isEmpty())
    {
        std::printf ("no plug-in in %s\n", bundle.toRawUTF8());
        return 2;
    }

    juce::String error;
    auto plugin = format.createInstanceFromDescription (*descriptions[0], 48000.0, 512, error);

    if (plugin == nullptr)
    {
        std::printf ("not loaded: %s\n", error.toRawUTF8());
        return 2;
    }

    restoreSong (*plugin);
    plugin->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> audio (juce::jmax (1, plugin->getTotalNumOutputChannels()), 512);
    juce::MidiBuffer midi;

    for (int i = 0; i < 20; ++i)
        plugin->processBlock (audio, midi);

    plugin->releaseResources();

    if (withEditor)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());

        if (editor == nullptr)
        {
            std::printf ("no editor\n");
            return 2;
        }

        editor->addToDesktop (0);
        editor->setVisible (true);
        // Shown, laid out, painted, and its update check done (it starts shortly after).
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);
        editor->removeFromDesktop();
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    }

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    return 0;
}
}

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        std::printf ("usage: %s <plug-in binary> <bundle> editor|plain\n", argv[0]);
        return 2;
    }

    XSetErrorHandler (ignoreXError);
    int result = 0;

    {
        const juce::ScopedJuceInitialiser_GUI framework;
        result = run (juce::String::fromUTF8 (argv[2]), juce::String (argv[3]) == "editor");
    }

    // The framework's hosting kept the library until it shut down. A library the loader marked
    // never to be unloaded (as glibc marks one with GNU unique symbols) would still be mapped.
    if (auto* handle = dlopen (argv[1], RTLD_NOW | RTLD_NOLOAD))
    {
        dlclose (handle);
        std::printf ("the library stays loaded\n");
        return result != 0 ? result : 3;
    }

    char* resolved = realpath (argv[1], nullptr);
    const auto path = juce::String::fromUTF8 (resolved != nullptr ? resolved : argv[1]);
    std::free (resolved);
    juce::StringArray maps;
    maps.addLines (juce::File ("/proc/self/maps").loadFileAsString());

    for (const auto& line : maps)
    {
        if (line.endsWith (path))
        {
            std::printf ("the library stays mapped: %s\n", line.toRawUTF8());
            return result != 0 ? result : 4;
        }
    }

    std::printf ("unloaded\n");
    return result;
}
