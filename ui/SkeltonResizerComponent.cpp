#include "ui/SkeltonResizerComponent.h"

SkeltonResizerComponent::SkeltonResizerComponent (TrevantDocument* doc)
    : document (doc)
{
}

SkeltonResizerComponent::~SkeltonResizerComponent() = default;
