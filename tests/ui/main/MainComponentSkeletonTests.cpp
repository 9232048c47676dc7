/*
 * Puts the main component inside a plain parent and pumps messages briefly. It then checks the
 * component's name and its bounds of 0, 0, 880, 600, that the static name search finds it below
 * the parent but not an unknown name, and that it has one track panel.
 */
#include "core/TrevantDocument.h"
#include "ui/PatternViewComponent.h"
#include "ui/TrevantMainComponent.h"

#include <gtest/gtest.h>

TEST (MainComponent, BuildsEveryPartAndFindsItselfByName)
{
    TrevantDocument document;
    juce::Component window;
    window.setSize (880, 600);

    auto main = std::make_unique<TrevantMainComponent> (&document);
    window.addAndMakeVisible (*main);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_EQ (main->getName(), "TrevantMainComponent");
    EXPECT_EQ (main->getBounds(), juce::Rectangle<int> (0, 0, 880, 600));
    EXPECT_EQ (TrevantMainComponent::findComponentByName (&window, "TrevantMainComponent"), main.get());
    EXPECT_EQ (TrevantMainComponent::findComponentByName (&window, "nothing"), nullptr);
    EXPECT_EQ (main->getPatternView().getNumTrackPanels(), 1);
}
