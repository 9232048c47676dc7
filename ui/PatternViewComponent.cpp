#include "ui/PatternViewComponent.h"

#include "core/model/Pattern.h"
#include "core/TrevantDocument.h"
#include "editors/PianoRoll.h"
#include "editors/TrackPanel.h"
#include "ui/InsertIndicator.h"
#include "ui/TrevantMainComponent.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace
{
// Where the keys are inside a row: the child indices from the row down to the component that
// holds them, empty when the row holds them itself; none when they are elsewhere.
std::optional<std::vector<int>> placeOfKeysInRow (const juce::Component& row)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused == nullptr || (focused != &row && ! row.isParentOf (focused)))
        return std::nullopt;

    std::vector<int> place;

    for (auto* c = focused; c != &row; c = c->getParentComponent())
        place.insert (place.begin(), c->getParentComponent()->getIndexOfChildComponent (c));

    return place;
}

// The component at that place in a row built the same way, or the closest one around it that
// takes keys.
juce::Component& keyTakerAtPlace (juce::Component& row, const std::vector<int>& place)
{
    std::vector<juce::Component*> path { &row };

    for (int index : place)
    {
        auto* child = path.back()->getChildComponent (index);

        if (child == nullptr)
            break;

        path.push_back (child);
    }

    for (auto it = path.rbegin(); it != path.rend(); ++it)
        if ((*it)->getWantsKeyboardFocus() && (*it)->isShowing() && (*it)->isEnabled())
            return **it;

    return row;
}
}

PatternViewComponent::PatternViewComponent (TrevantDocument* doc)
    : document (doc)
{
    insertIndicator = std::make_unique<InsertIndicator>();
    insertIndicator->setOpaque (true);
    addChildComponent (*insertIndicator);

    setSize (document->mainWindowWidth, 0);
    document->addDocInfoListener (this);
    triggerAsyncUpdate();
}

PatternViewComponent::~PatternViewComponent()
{
    document->removeDocInfoListener (this);
    trackPanels.clear();
    insertIndicator.reset();
    cancelPendingUpdate();
}

TrackPanel* PatternViewComponent::getTrackPanel (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) trackPanels.size()) ? trackPanels[(size_t) index].get() : nullptr;
}

void PatternViewComponent::rebuildTrackPanels()
{
    std::vector<std::unique_ptr<TrackPanel>> rows;
    juce::Component* keysGoTo = nullptr;

    if (auto pattern = document->getCurrentPattern())
    {
        // A copy of the handles: building a row must not see the list change under it.
        const auto tracks = pattern->getTracks();
        rows.reserve (tracks.size());

        for (const auto& track : tracks)
        {
            auto kept = std::find_if (trackPanels.begin(), trackPanels.end(),
                                      [&track] (const auto& row) { return row != nullptr && row->getTrack() == track; });

            if (kept != trackPanels.end())
            {
                rows.push_back (std::move (*kept));
                continue;
            }

            auto row = std::make_unique<TrackPanel> (*document, pattern, track);

            // A track replaced by a new object (an undo, a redo) keeps its roll's scroll, and
            // the keys stay where they were in the row: the roll that had them still takes the
            // arrows and Delete.
            auto replaced = std::find_if (trackPanels.begin(), trackPanels.end(), [&track] (const auto& old)
            {
                return old != nullptr && old->getTrack()->getPattern() == track->getPattern()
                       && old->getTrack()->getUuid() == track->getUuid();
            });

            std::optional<std::vector<int>> placeOfKeys;

            if (replaced != trackPanels.end())
            {
                row->getPianoRoll().keepScrollOf ((*replaced)->getPianoRoll());
                placeOfKeys = placeOfKeysInRow (**replaced);
            }

            row->setBounds (0, 0, 100, track->trackHeight);

            if (track->showDetailView)
                row->updateDetailView();

            addAndMakeVisible (*row);

            if (placeOfKeys.has_value())
                keysGoTo = &keyTakerAtPlace (*row, *placeOfKeys);

            rows.push_back (std::move (row));
        }
    }

    // Before the old row goes: a focused component that is deleted hands the keys to the
    // viewport around the rows, which does nothing with them.
    if (keysGoTo != nullptr && keysGoTo->isShowing())
        keysGoTo->grabKeyboardFocus();

    // Rows whose track left the pattern, or was replaced by a new object.
    trackPanels.swap (rows);
    rows.clear();

    setSize (getWidth(), getRowsHeight());
    resized();

    if (auto* main = findParentComponentOfClass<TrevantMainComponent>())
        main->updateScrollRange();

    repaint();
}

void PatternViewComponent::fitToRows (int width)
{
    setSize (width < 0 ? getWidth() : width, getRowsHeight());
}

int PatternViewComponent::getRowsHeight() const
{
    int height = 0;

    for (const auto& row : trackPanels)
        height += row->getHeight();

    return height;
}

void PatternViewComponent::handleAsyncUpdate()
{
    rebuildTrackPanels();
}

void PatternViewComponent::docInfoUpdated (int flags)
{
    if ((flags & rebuildFlags) != 0)
        rebuildTrackPanels();

    if ((flags & DocInfoFlag::compactModifierControls) != 0)
        for (auto& row : trackPanels)
            row->resized();
}

void PatternViewComponent::resized()
{
    int y = 0;
    const int width = getWidth();

    for (auto& row : trackPanels)
    {
        const int height = juce::jmin (row->getHeight(), juce::jmax (0, getHeight() - y));
        row->setBounds (0, y, width, height);
        y += height;
    }
}
