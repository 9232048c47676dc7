#pragma once

#include "core/model/Track.h"
#include "core/TrevantDocument.h"
#include "modifiers/editors/controls/ModifierGesture.h"
#include "support/OpenKnobTurn.h"
#include "support/SongBuilder.h"
#include "support/TestWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Helpers of the editor tests: songs of given shapes and the undo-step check.
namespace EditorTest
{
inline void pump (int ms = 30) { TestWindow::pump (ms); }

// Patterns of these lengths (the new song's first one reused), each with an instance in the
// song in that order.
inline std::vector<std::shared_ptr<Pattern>> makeSong (TrevantDocument& document, std::vector<int> lengths)
{
    document.resetToNewSong();
    std::vector<std::shared_ptr<Pattern>> made;

    for (size_t i = 0; i < lengths.size(); ++i)
    {
        if (i > 0)
            document.addNewPattern();

        auto pattern = document.getPatterns().back();
        pattern->setNumBeats (lengths[i]);
        made.push_back (pattern);
    }

    for (auto& pattern : made)
        document.getSong().insertInstance (-1, pattern);

    document.getActionManager().clear();
    return made;
}

// The edit adds exactly one undo step; undoing it gives back the song text from before.
inline void expectOneUndoStep (TrevantDocument& document, const std::function<void()>& edit)
{
    const auto before = SongBuilder::textOf (document);
    const int steps = document.getActionManager().getCursor();

    edit();
    pump (10);

    ASSERT_EQ (document.getActionManager().getCursor(), steps + 1);
    ASSERT_EQ (document.getActionManager().getNumActions(), steps + 1);
    EXPECT_NE (SongBuilder::textOf (document), before) << "the edit changed nothing";

    document.getActionManager().undo();
    pump (10);
    const auto after = SongBuilder::textOf (document);
    EXPECT_EQ (after, before);

    if (after != before)
    {
        juce::StringArray a, b;
        a.addLines (before);
        b.addLines (after);
        for (int i = 0; i < juce::jmax (a.size(), b.size()); ++i)
            if (a[i] != b[i])
            {
                ADD_FAILURE() << "first difference at line " << i << ":\n" << a[i] << "\n" << b[i];
                break;
            }
    }
}

// The edit records nothing and leaves the song as it was.
inline void expectNoUndoStep (TrevantDocument& document, const std::function<void()>& edit)
{
    const auto before = SongBuilder::textOf (document);
    const int steps = document.getActionManager().getCursor();

    edit();
    pump (10);

    EXPECT_EQ (document.getActionManager().getCursor(), steps);
    EXPECT_EQ (SongBuilder::textOf (document), before);
}

// Keys held during a mouse gesture, as the X11 peer reports them to the framework.
struct HeldKeys
{
    explicit HeldKeys (juce::ModifierKeys keys) { juce::ModifierKeys::currentModifiers = keys.withoutMouseButtons(); }
    ~HeldKeys() { juce::ModifierKeys::currentModifiers = {}; }
};

// A click of the right button alone.
inline void rightClick (TestWindow& window, juce::Point<float> p)
{
    auto send = [&] (juce::ModifierKeys mods)
    {
        window.peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, mods,
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    };
    send ({});
    send (juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    send ({});
}

// A file in the test program's own home folder, which goes with the program.
inline juce::File scratchFile (const juce::String& name)
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
}

// The centre of a component, in the coordinates of a window's content that holds it.
inline juce::Point<float> centreIn (juce::Component& content, juce::Component& component)
{
    return (component.getScreenBounds().getCentre() - content.getScreenPosition()).toFloat();
}

// The names of a pattern's tracks, in order.
inline juce::StringArray namesOf (const Pattern& pattern)
{
    juce::StringArray names;
    for (auto& track : pattern.getTracks())
        names.add (track->getName());
    return names;
}
}
