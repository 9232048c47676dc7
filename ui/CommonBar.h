#pragma once

#include "ui/CommonBarModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SVGButton;

// The thin black strip at the top of the main component: engine switch, logo, undo and redo,
// product name and version, configuration, and the update button once a newer version is
// known. It knows nothing of the document: it reads and sets through CommonBarModel and
// reports clicks to its Listener.
class CommonBar : public juce::Component
{
public:
    // The bar's clicks.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void configClicked (juce::Component* source) = 0;
        virtual void undoClicked (juce::Component* source) = 0;
        virtual void redoClicked (juce::Component* source) = 0;
        virtual void spotHelpToggled (bool) {}
    };

    // Bits of visibleItems: which controls are laid out.
    enum Item
    {
        bypassItem = 2,
        configItem = 8,
        undoRedoItem = 16,
        spotHelpItem = 32,
        zoomItem = 64
    };

    // Sizes at 100 %.
    static constexpr int buttonSize = 22;
    static constexpr int logoGap = 133;
    static constexpr int updateButtonWidth = 100;

    // The update button's font.
    class UpdateButtonLaF : public juce::LookAndFeel_V4
    {
    public:
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    };

    CommonBar (CommonBarModel* model, Listener* listener, const juce::String& productName,
               const juce::String& version, int visibleItems);
    ~CommonBar() override;

    void resized() override;
    void paint (juce::Graphics& g) override;

    // The zoom choices, shown under the zoom button.
    void showZoomMenu();

    // Shows the engine switch as the model has it now.
    void refreshBypassButton();

    // Where the logo is drawn at the bar's current size and zoom.
    juce::Rectangle<float> getLogoArea() const;

    SVGButton& getConfigButton() const noexcept { return *configButton; }
    SVGButton& getUndoButton() const noexcept { return *undoButton; }
    SVGButton& getRedoButton() const noexcept { return *redoButton; }
    SVGButton& getBypassButton() const noexcept { return *bypassButton; }
    SVGButton& getSpotHelpButton() const noexcept { return *spotHelpButton; }
    juce::TextButton& getZoomButton() noexcept { return zoomButton; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }

    // Empty and unsized until the update check finds a newer version; the main component then
    // gives it its text and click action and lays the bar out again.
    juce::TextButton updateButton;

private:
    using IconButton = SVGButton;

    std::unique_ptr<IconButton> makeIconButton (const juce::String& name, const juce::MemoryBlock& icon,
                                                const juce::String& tooltip);
    float getScale() const;
    void updateZoomText();

    const juce::Image logo;
    std::unique_ptr<IconButton> configButton;
    std::unique_ptr<IconButton> undoButton;
    std::unique_ptr<IconButton> redoButton;
    CommonBarModel* model = nullptr;
    Listener* listener = nullptr;
    juce::String productName;
    juce::String version;
    std::unique_ptr<IconButton> bypassButton;
    std::unique_ptr<IconButton> spotHelpButton;
    int visibleItems = 0;
    juce::Label titleLabel;
    juce::TextButton zoomButton;
    UpdateButtonLaF updateButtonLaF;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommonBar)
};
