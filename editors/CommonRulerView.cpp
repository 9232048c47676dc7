#include "editors/CommonRulerView.h"

#include "core/TrevantDocument.h"

CommonRulerView::CommonRulerView (TrevantDocument& doc)
    : document (doc)
{
}

CommonRulerView::~CommonRulerView() = default;
