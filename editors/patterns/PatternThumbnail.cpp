#include "editors/patterns/PatternThumbnail.h"

#include "core/Globals.h"
#include "core/model/PatternListCommands.h"
#include "core/model/OrderAndSelectionActions.h"
#include "core/TrevantDocument.h"
#include "modifiers/editors/controls/ModifierGesture.h"

namespace
{
const juce::Colour tileColour { defaultBackgroundColour.brighter (0.1f) };        // 0xff333333
const juce::Colour currentTileColour { tileColour.brighter (0.1f) };              // 0xff454545
}

void PatternNameLabel::textEditorFocusLost (juce::TextEditor& editor)
{
    // Nobody in the program has the keyboard: the window lost it, and gets it back later.
    if (juce::Component::getCurrentlyFocusedComponent() == nullptr)
        return;

    juce::Label::textEditorFocusLost (editor);
}

//==============================================================================
PatternThumbnail::PatternThumbnail (TrevantDocument& doc, std::shared_ptr<Pattern> p)
    : document (doc), pattern (std::move (p))
{
    setOpaque (true);

    // The tile takes the clicks; the editor opened for a rename still gets its own.
    nameLabel.setInterceptsMouseClicks (false, true);
    nameLabel.setEditable (false, false, false);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setText (pattern->getName(), juce::dontSendNotification);
    nameLabel.onTextChange = [this] { nameChanged(); };
    addAndMakeVisible (nameLabel);

    document.addDocInfoListener (this);
}

PatternThumbnail::~PatternThumbnail()
{
    document.removeDocInfoListener (this);
}

void PatternThumbnail::docInfoUpdated (int flags)
{
    if ((flags & (DocInfoFlag::fileName | DocInfoFlag::currentPattern | DocInfoFlag::patternProperties)) == 0)
        return;

    nameLabel.setText (pattern->getName(), juce::dontSendNotification);
    repaint();
}

void PatternThumbnail::paint (juce::Graphics& g)
{
    const bool current = document.getCurrentPattern() == pattern;

    g.fillAll (defaultBackgroundColour);
    g.setColour (current ? currentTileColour : tileColour);
    g.fillRect (getLocalBounds().reduced (1));

    if (current)
    {
        g.setColour (juce::Colour (accentColour));
        g.fillRect (0, 0, getWidth(), 2);
    }
}

void PatternThumbnail::resized()
{
    nameLabel.setBounds (getLocalBounds());
}

//==============================================================================
void PatternThumbnail::mouseDown (const juce::MouseEvent&)
{
    dragIndex = document.indexOfPattern (pattern->getUuid());
    dragStarted = false;
}

void PatternThumbnail::mouseDrag (const juce::MouseEvent& e)
{
    // The drag to the song starts when the mouse has moved as far as a move counts (as mouseUp
    // tells a click from a move): started at the press, or at a pixel's wobble, its picture of
    // the tile came up and slid back at a click, over the switch to the clicked pattern.
    if (! dragStarted && e.source.hasMovedSignificantlySincePressed())
    {
        dragStarted = true;

        if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
            container->startDragging (pattern->getUuid(), this, juce::ScaledImage(), false);
    }

    if (dragIndex < 0 || ! e.mods.isCtrlDown())
        return;

    document.movePattern (pattern->getUuid(), dragIndex + e.getDistanceFromDragStartX() / slotWidth);
}

void PatternThumbnail::mouseUp (const juce::MouseEvent& e)
{
    // Moved, not merely held: a slow click still selects.
    if (e.source.hasMovedSignificantlySincePressed())
    {
        // The whole Ctrl-drag is one step: from where it was pressed to where it stands now.
        const int index = document.indexOfPattern (pattern->getUuid());

        if (dragIndex >= 0 && index >= 0 && index != dragIndex)
            document.getActionManager().perform (std::make_unique<PatternMoveAction> (&document, pattern->getUuid(),
                                                                                      dragIndex, index));
        dragIndex = -1;
        return;
    }

    document.setCurrentPattern (pattern);

    if (e.mods.isRightButtonDown())
        createContextMenu().showMenuAsync (juce::PopupMenu::Options()
                                               .withTargetScreenArea ({ e.getScreenX(), e.getScreenY(), 1, 1 }));
}

void PatternThumbnail::mouseDoubleClick (const juce::MouseEvent&)
{
    renamePattern();
}

juce::PopupMenu PatternThumbnail::createContextMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());

    // The tile may be gone when a menu shown asynchronously is answered.
    const juce::Component::SafePointer<PatternThumbnail> safe (this);
    menu.addItem ("Remove", [safe] { if (safe != nullptr) safe->removePattern(); });
    menu.addItem ("Duplicate", [safe] { if (safe != nullptr) safe->duplicatePattern(); });
    menu.addItem ("Rename", [safe] { if (safe != nullptr) safe->renamePattern(); });
    return menu;
}

void PatternThumbnail::removePattern()
{
    // A modifier gesture still open on one of the pattern's tracks is recorded before they go.
    ModifierGesture::endAllOpenGestures();

    // The list's change is posted: the strip deletes this tile only after this call returns.
    PatternListCommands::removePattern (document, pattern->getUuid());
}

void PatternThumbnail::duplicatePattern()
{
    PatternListCommands::duplicatePattern (document, pattern->getUuid());
}

void PatternThumbnail::renamePattern()
{
    nameLabel.showEditor();
}

void PatternThumbnail::nameChanged()
{
    if (! PatternListCommands::renamePattern (document, pattern->getUuid(), nameLabel.getText()))
        nameLabel.setText (pattern->getName(), juce::dontSendNotification);
}
