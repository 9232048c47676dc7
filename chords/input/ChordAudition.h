#pragma once

#include <memory>
#include <vector>

class TrevantDocument;
class Track;

// Notes heard while a button is held: sounded on the selected track of the current pattern,
// released on the track that sounded them, whatever is selected by then. Releases on
// destruction, so a view that goes leaves nothing sounding.
class ChordAudition
{
public:
    explicit ChordAudition (TrevantDocument& document);
    ~ChordAudition();

    // Sounds the notes on the selected track (releasing first what another track sounds);
    // false, sounding nothing, without a selected track.
    bool start (const std::vector<int>& notes);

    // Releases what start sounded; nothing when nothing sounds.
    void stop();

    // The selected track of the current pattern, null when none.
    static std::shared_ptr<Track> findSelectedTrack (TrevantDocument& document);

private:
    TrevantDocument& document;
    // A track that left the model released its notes on the way out.
    std::weak_ptr<Track> soundingTrack;

    ChordAudition (const ChordAudition&) = delete;
    ChordAudition& operator= (const ChordAudition&) = delete;
};
