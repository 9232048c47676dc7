#include "chords/GeneratorComponent.h"

#include "core/TrevantDocument.h"

GeneratorComponent::GeneratorComponent (TrevantDocument& doc, DefaultTimingGenerator* g, bool registerAsListener)
    : document (doc), generator (g)
{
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
}
