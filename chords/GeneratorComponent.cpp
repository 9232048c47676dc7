/*
 * Builds the generator panel: an arpeggio grid, a duration strip, division weights and an
 * octave-unison toggle, each editing fields of the one DefaultTimingGenerator the panel points to.
 * Preset arrows copy a preset from the generator's lists into its working pattern and repaint that
 * view. The tool selector switches the grid between editing and erasing. "Put Sequence" calls the
 * generator directly, and its menu button opens a fresh menu of insertion options whose items
 * write back into the generator. Document info updates only repaint the panel.
 */
#include "chords/GeneratorComponent.h"

#include "chords/TimingPatternGenerator.h"
#include "chords/generator/ArpegioPatternView.h"
#include "chords/generator/DurationPatternView.h"
#include "chords/generator/GeneratorColours.h"
#include "chords/generator/RadiationComp.h"
#include "chords/generator/ToolIcons.h"
#include "core/TrevantDocument.h"
#include "ui/widgets/ContiguousButtons.h"
#include "ui/widgets/TextButtons.h"

namespace
{
    constexpr int sideInset = 5;
    constexpr int generatorRowHeight = 20;
    constexpr int arrowWidth = 22;
    constexpr int gap = 5;

    // The durations offered in the insertion menu after "Full beats", one item each.
    const int beatCounts[] { 1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 24, 32, 64, 128 };

    // The 24-unit icons at 18 px, centred in the selector's 22 x 20 cells.
    SVGIconSpec iconOf (const juce::MemoryBlock& data)
    {
        return { data.getData(), (int) data.getSize(), 0.75f, 2.0f, 1.0f };
    }
}

// g must not be null: the initialisers dereference it before the body runs. Only a panel built
// with registerAsListener receives docInfoUpdated.
GeneratorComponent::GeneratorComponent (TrevantDocument& d, DefaultTimingGenerator* g, bool registerAsListener)
    : weightsView (std::make_unique<RadiationComp> (g->divisionWeights)),
      generator (g),
      document (d),
      arpeggioView (std::make_unique<ArpegioPatternView> (*g)),
      durationView (std::make_unique<DurationPatternView> (g->durationPattern)),
      toolSelector (std::make_unique<ContiguousSVGRadioButton> (
          2, std::vector<SVGIconSpec> { iconOf (ToolIcons::pencilPathData()), iconOf (ToolIcons::eraserPathData()) }, 5.0f,
          SVGRadioColours { juce::Colour (0x00000000), juce::Colour (0xff808080), juce::Colour (0xffffffff), juce::Colour (0xffffffff) })),
      putSequenceButton (std::make_unique<TextButtonWithMenu> ("Put Sequence", "Put Sequence"))
{
    // The toggle starts from the generator's flag, and each click writes its state straight back.
    unisonToggle.setToggleState (generator->octaveUnison, juce::dontSendNotification);
    unisonToggle.onClick = [this] { generator->octaveUnison = unisonToggle.getToggleState(); };

    // The arrows step the index by one. The show methods wrap it, so the step after the last
    // preset gives the first.
    arpeggioNext.onClick = [this] { showArpeggioPreset (arpeggioPresetIndex + 1); };
    arpeggioPrevious.onClick = [this] { showArpeggioPreset (arpeggioPresetIndex - 1); };
    durationNext.onClick = [this] { showDurationPreset (durationPresetIndex + 1); };
    durationPrevious.onClick = [this] { showDurationPreset (durationPresetIndex - 1); };

    toolSelector->cellText = [] (int column, int) { return juce::String (column == 0 ? "Edit" : "Erase"); };
    // Only a change to a non-zero state sets the mode: column 0 edits, column 1 erases.
    toolSelector->onStateChange = [this] (int state, int column, int)
    {
        if (state != 0)
            arpeggioView->setEditMode (column == 0);
    };

    putSequenceButton->mainButton.onClick = [this] { generator->putSequence(); };
    putSequenceButton->menuButton.onClick = [this] { showInsertionMenu(); };

    for (auto* child : std::initializer_list<juce::Component*> {
             &arpeggioLabel, &durationLabel, &weightsLabel, &unisonToggle, weightsView.get(), &arpeggioPrevious, &arpeggioNext,
             &durationPrevious, &durationNext, arpeggioView.get(), durationView.get(), toolSelector.get(), putSequenceButton.get() })
        addAndMakeVisible (child);

    if (registerAsListener)
        document.addDocInfoListener (this);
}

GeneratorComponent::~GeneratorComponent()
{
    // Removing a listener that never registered does nothing.
    document.removeDocInfoListener (this);
}

void GeneratorComponent::docInfoUpdated (int)
{
    // Also when no track is selected any more, so its labels go.
    repaint();
}

void GeneratorComponent::paint (juce::Graphics& g)
{
    g.fillAll (GeneratorColours::background);
}

void GeneratorComponent::showArpeggioPreset (int index)
{
    const int count = (int) generator->arpeggioPresets.size();
    // Wraps in both directions: with 4 presets, -1 gives 3 and 4 gives 0.
    arpeggioPresetIndex = ((index % count) + count) % count;
    generator->arpeggioPattern = generator->arpeggioPresets[(size_t) arpeggioPresetIndex];
    arpeggioView->repaint();
}

void GeneratorComponent::showDurationPreset (int index)
{
    const int count = (int) generator->durationPresets.size();
    durationPresetIndex = ((index % count) + count) % count;
    // Only the slots are taken from the preset, so the duration view keeps the same pattern object
    // it was built on.
    generator->durationPattern.slots = generator->durationPresets[(size_t) durationPresetIndex].slots;
    durationView->repaint();
}

void GeneratorComponent::resized()
{
    auto area = getLocalBounds();
    // The button takes the bottom 40 px first. The rows then stack from the top of what is left,
    // so a short panel squeezes the last rows.
    putSequenceButton->setBounds (area.removeFromBottom (40));
    // Inset 5 at the sides and the bottom, 10 at the top: at 220 x 420 the toggle ends 5 px
    // above "Put Sequence" with 19 px of its 20.
    area.removeFromBottom (sideInset);
    // jmin keeps the side inset from exceeding half the width on a very narrow panel.
    area.reduce (juce::jmin (sideInset, area.getWidth() / 2), 0);
    area.removeFromTop (10);

    const int halfWidth = area.getWidth() / 2;

    auto arpeggioRow = area.removeFromTop (generatorRowHeight);
    // The label takes at most the left half of the row. The arrows and tool selector are cut from
    // the right, 88 px in all, so on a row narrower than 176 px they overlap the label.
    arpeggioLabel.setBounds (arpeggioRow.withWidth (juce::jmin (halfWidth, arpeggioRow.getWidth())));
    arpeggioNext.setBounds (arpeggioRow.removeFromRight (arrowWidth));
    arpeggioPrevious.setBounds (arpeggioRow.removeFromRight (arrowWidth));
    toolSelector->setBounds (arpeggioRow.removeFromRight (2 * arrowWidth));

    arpeggioView->setBounds (area.removeFromTop (200));
    area.removeFromTop (gap);

    auto durationRow = area.removeFromTop (generatorRowHeight);
    durationLabel.setBounds (durationRow.withWidth (juce::jmin (halfWidth, durationRow.getWidth())));
    durationNext.setBounds (durationRow.removeFromRight (arrowWidth));
    durationPrevious.setBounds (durationRow.removeFromRight (arrowWidth));

    durationView->setBounds (area.removeFromTop (16));
    area.removeFromTop (gap);
    weightsLabel.setBounds (area.removeFromTop (generatorRowHeight));
    area.removeFromTop (gap);
    weightsView->setBounds (area.removeFromTop (50));
    area.removeFromTop (gap);
    // Needs 10 + 20 + 200 + 5 + 20 + 16 + 5 + 20 + 5 + 50 + 5 + 20 + 5 + 40 = 421 px in all, which
    // is why 420 leaves this row 19.
    unisonToggle.setBounds (area.removeFromTop (generatorRowHeight));
}

juce::PopupMenu GeneratorComponent::createInsertionMenu()
{
    // The items act through a weak reference: the panel may go while the menu is open.
    auto set = [safe = juce::WeakReference<GeneratorComponent> (this)] (std::function<void (DefaultTimingGenerator&)> change)
    {
        // The check runs when an item is chosen, not when the menu is built, so a panel deleted
        // meanwhile makes the item do nothing.
        return [safe, change]
        {
            if (safe != nullptr)
                change (*safe->generator);
        };
    };

    auto& g = *generator;
    juce::PopupMenu menu;
    // Ticked by the current value 1 or 2; any other value leaves both items unticked.
    menu.addItem ("Insert at pattern start", true, g.insertPosition == 1, set ([] (auto& gen) { gen.insertPosition = 1; }));
    menu.addItem ("Insert at play head", true, g.insertPosition == 2, set ([] (auto& gen) { gen.insertPosition = 2; }));
    menu.addSeparator();
    menu.addItem ("Clear before insertion", true, g.clearBeforeInsertion,
                  set ([] (auto& gen) { gen.clearBeforeInsertion = ! gen.clearBeforeInsertion; }));
    menu.addItem ("Forward playhead after insertion", true, g.forwardPlayheadAfterInsertion,
                  set ([] (auto& gen) { gen.forwardPlayheadAfterInsertion = ! gen.forwardPlayheadAfterInsertion; }));
    menu.addSeparator();
    menu.addSectionHeader ("Duration");
    // -1 is "Full beats"; choosing any duration item sets durationBeats outright, so exactly one
    // item is ticked when the value is in the list.
    menu.addItem ("Full beats", true, g.durationBeats == -1, set ([] (auto& gen) { gen.durationBeats = -1; }));

    for (int beats : beatCounts)
        menu.addItem (juce::String (beats) + " beats", true, g.durationBeats == beats,
                      set ([beats] (auto& gen) { gen.durationBeats = beats; }));

    return menu;
}

void GeneratorComponent::showInsertionMenu()
{
    // The menu is built anew on each press, so its ticks show the generator's current settings. It
    // opens asynchronously: this returns at once and the items act later.
    createInsertionMenu().showMenuAsync (juce::PopupMenu::Options().withMousePosition());
}
