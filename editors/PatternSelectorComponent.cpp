#include "editors/PatternSelectorComponent.h"

#include "core/TrevantDocument.h"

PatternAdditionComponent::PatternAdditionComponent (TrevantDocument* doc)
    : document (doc)
{
}

PatternAdditionComponent::~PatternAdditionComponent() = default;

//==============================================================================
PatternSelectorComponent::PatternSelectorComponent (TrevantDocument& doc)
    : document (doc),
      additionTile (&doc)
{
    addAndMakeVisible (additionTile);
    document.addDocInfoListener (this);
}

PatternSelectorComponent::~PatternSelectorComponent()
{
    document.removeDocInfoListener (this);
}

void PatternSelectorComponent::docInfoUpdated (int)
{
}
