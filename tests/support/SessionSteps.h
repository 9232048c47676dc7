#pragma once

// Steps of a person's session with the program (tests/support/ProgramSession.h) that need the
// editors: finding a row, a cell of the piano roll, a modifier's button, scrolling a row into view.

#include "support/ProgramSession.h"

#include "editors/PianoRoll.h"
#include "editors/TrackPanel.h"
#include "editors/pianoroll/StepGeometry.h"
#include "modifiers/PluginButton.h"
#include "ui/PatternViewComponent.h"
#include "ui/widgets/ContiguousButtons.h"

namespace SessionSteps
{
inline TrackPanel& row (ProgramSession& s, int index)
{
    auto* panel = s.mainComponent().getPatternView().getTrackPanel (index);
    EXPECT_NE (panel, nullptr) << "no track row " << index;
    return *panel;
}

// One turn of the wheel over a point of a component, through its window's peer.
inline void wheel (juce::Component& c, juce::Point<int> local, float deltaY)
{
    auto* peer = c.getPeer();
    juce::MouseWheelDetails details {};
    details.deltaY = deltaY;
    peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse,
                            peer->getComponent().getLocalPoint (&c, local.toFloat()), juce::Time::currentTimeMillis(), details);
    TestWindow::pump (30);
}

// Scrolls the track rows with the wheel until the component lies wholly in the viewport.
inline void scrollIntoView (ProgramSession& s, juce::Component& c)
{
    auto& viewport = s.mainComponent().getViewport();
    for (int i = 0; i < 40; ++i)
    {
        const auto inViewport = viewport.getLocalArea (&c, c.getLocalBounds());
        if (viewport.getLocalBounds().contains (inViewport))
            return;
        wheel (viewport, viewport.getLocalBounds().getCentre(), inViewport.getY() < 0 ? 0.2f : -0.2f);
    }
    ADD_FAILURE() << "could not scroll " << c.getName() << " into view";
}

// The centre of a cell of a piano roll, in the roll's own coordinates.
inline juce::Point<int> cellIn (ProgramSession& s, PianoRoll& roll, int step, int noteNo)
{
    const StepGeometry geometry (s.document(), roll.getTrack().getSubdiv(), roll.getTrack().getNumSteps());
    const int r = roll.noteNumberToRow (noteNo);
    return { (int) std::floor (geometry.stepToX (step + 0.5)),
             (int) std::floor (roll.getRowTop (r) + roll.getRowHeight() / 2.0f) };
}

// The middle of a cell of a row of contiguous buttons.
inline juce::Point<int> cellOf (ConitguousButton& buttons, int column)
{
    const int w = buttons.getWidth() / buttons.getNumColumns();
    return { column * w + w / 2, buttons.getHeight() / 2 };
}

inline PluginButton* modifierButton (TrackPanel& panel, const juce::String& typeName)
{
    for (auto& b : panel.getModifierButtons())
        if (b->getModulator() != nullptr && b->getModulator()->getTypeName() == typeName)
            return b.get();
    return nullptr;
}

// The first showing component of type T in the parent or below it.
template <typename T>
T* findVisible (juce::Component& parent)
{
    if (auto* c = dynamic_cast<T*> (&parent); c != nullptr && c->isShowing())
        return c;
    for (auto* child : parent.getChildren())
        if (auto* found = findVisible<T> (*child))
            return found;
    return nullptr;
}

// Types into a field that has the keyboard focus: everything there is replaced.
inline void typeInto (juce::Component& field, const juce::String& text)
{
    ProgramSession::key (field, juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 'a'));
    ProgramSession::typeText (field, text);
    ProgramSession::key (field, juce::KeyPress (juce::KeyPress::returnKey));
}

inline juce::KeyPress ctrl (char c) { return juce::KeyPress (c, juce::ModifierKeys::ctrlModifier, 0); }
}
