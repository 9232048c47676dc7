#include "ui/MidiDnDComponent.h"

MidiDnDComponent::MidiDnDComponent (TrevantDocument* doc)
    : document (doc)
{
}

MidiDnDComponent::~MidiDnDComponent() = default;
