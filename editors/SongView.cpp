#include "editors/SongView.h"

#include "core/TrevantDocument.h"

SongView::SongView (TrevantDocument& doc)
    : document (doc)
{
}

SongView::~SongView() = default;
