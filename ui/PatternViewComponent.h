#pragma once

#include "core/DocInfoFlag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class TrevantDocument;
class TrackPanel;
class InsertIndicator;

// The column of track rows inside the main component's viewport: one TrackPanel per track of
// the current pattern, in the pattern's order, each as high as its track asks. Rows are kept
// across rebuilds by track identity, so only rows of new track objects are built.
class PatternViewComponent : public juce::Component,
                             public juce::AsyncUpdater,
                             public DocInfoUpdateListener
{
public:
    // Flags after which the rows are rebuilt: notes replaced, track order, file name, zoom,
    // current pattern and pattern properties (whatever may replace track objects).
    static constexpr int rebuildFlags = DocInfoFlag::notesReplaced | DocInfoFlag::trackOrder
                                        | DocInfoFlag::fileName | DocInfoFlag::zoom
                                        | DocInfoFlag::currentPattern | DocInfoFlag::patternProperties;

    explicit PatternViewComponent (TrevantDocument* document);
    ~PatternViewComponent() override;

    // Makes the rows match the current pattern's tracks, keeping the rows of tracks still there.
    // The row of a track replaced by a new object takes over the old row's scroll and keys.
    void rebuildTrackPanels();

    // Sets the width (a negative width keeps the current one) and the height to the sum of the
    // rows' heights.
    void fitToRows (int width = -1);

    void handleAsyncUpdate() override;
    void docInfoUpdated (int flags) override;
    void resized() override;

    // The rows, top to bottom.
    const std::vector<std::unique_ptr<TrackPanel>>& getTrackPanels() const noexcept { return trackPanels; }
    int getNumTrackPanels() const noexcept { return (int) trackPanels.size(); }
    TrackPanel* getTrackPanel (int index) const noexcept;

    // Shown and placed by a dragged row; hidden otherwise.
    InsertIndicator& getInsertIndicator() const noexcept { return *insertIndicator; }

    TrevantDocument* getDocument() const noexcept { return document; }

private:
    int getRowsHeight() const;

    TrevantDocument* document = nullptr;
    std::unique_ptr<InsertIndicator> insertIndicator;
    std::vector<std::unique_ptr<TrackPanel>> trackPanels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternViewComponent)
};
