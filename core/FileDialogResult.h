#pragma once

// What the "File" dialog reports to the caller's onClose when it is dismissed. Callers that
// must not lose a song (quit, new, open) go on only after saved or discarded.
namespace FileDialogResult
{
    // Closed or cancelled without a decision: nothing was saved and nothing given up.
    inline constexpr int closed = 0;
    // The song was written to a file.
    inline constexpr int saved = 1;
    // The user chose to give up the unsaved changes (button "Discard").
    inline constexpr int discarded = 2;
}
