#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A real top-level window around one component under test (no title bar: there is no window
// manager under Xvfb). Mouse and keys go in through the window's ComponentPeer, as the X server's
// events do; snapshots read what the component paints.
class TestWindow
{
public:
    // The content is placed at (0, 0) in a window of its size; positions below are the content's.
    explicit TestWindow (juce::Component& contentToShow, juce::Point<int> screenPosition = { 40, 40 })
        : content (contentToShow)
    {
        holder.addAndMakeVisible (content);
        holder.setBounds (screenPosition.x, screenPosition.y, juce::jmax (1, content.getWidth()),
                          juce::jmax (1, content.getHeight()));
        content.setTopLeftPosition (0, 0);
        holder.addToDesktop (0);
        holder.setVisible (true);
        holder.toFront (true);
        pumpUntil ([this] { return holder.isShowing() && holder.getPeer() != nullptr; });
        pump (30);
        leave();   // the mouse source remembers where an earlier window left it
    }

    ~TestWindow()
    {
        holder.removeChildComponent (&content);
        holder.removeFromDesktop();
    }

    juce::ComponentPeer& peer() { return *holder.getPeer(); }
    juce::Component& window() { return holder; }

    // Runs the message loop for a while, or until the condition holds (false on time-out).
    static void pump (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

    static bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 3000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            pump (5);
        }
        return true;
    }

    // Mouse through the peer. Each event is stamped one second after the one before, so no two
    // clicks make a double click unless asked for with doubleClick.
    void move (juce::Point<float> p, juce::ModifierKeys mods = {}) { send (p, mods.withoutMouseButtons()); }
    void move (float x, float y) { move ({ x, y }); }

    void press (juce::Point<float> p, juce::ModifierKeys mods = {})
    {
        send (p, mods.withoutMouseButtons());
        send (p, mods.withFlags (juce::ModifierKeys::leftButtonModifier));
    }
    void press (float x, float y) { press ({ x, y }); }

    void drag (juce::Point<float> p, juce::ModifierKeys mods = {})
    {
        send (p, mods.withFlags (juce::ModifierKeys::leftButtonModifier));
    }

    void release (juce::Point<float> p, juce::ModifierKeys mods = {}) { send (p, mods.withoutMouseButtons()); }
    void release (float x, float y) { release ({ x, y }); }

    void click (juce::Point<float> p, juce::ModifierKeys mods = {})
    {
        press (p, mods);
        release (p, mods);
    }
    void click (float x, float y) { click ({ x, y }); }

    void doubleClick (juce::Point<float> p)
    {
        click (p);
        nextEventGapMs = 50;
        send (p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        nextEventGapMs = 50;
        send (p, {});
    }

    // Moves the mouse out of the window, so the content sees the mouse leave.
    void leave() { send ({ -50.0f, -50.0f }, {}); }

    // A key press as the window's peer delivers it (to the focused component, then its parents).
    bool key (const juce::KeyPress& keyPress) { return peer().handleKeyPress (keyPress); }

    bool typeText (const juce::String& text)
    {
        bool used = true;
        for (auto c : text)
            used = key (juce::KeyPress (c, {}, c)) && used;
        return used;
    }

    // Gives the window the keyboard focus and focuses the component; false when the X server did
    // not give the window the focus.
    bool focus (juce::Component& component)
    {
        holder.toFront (true);
        pumpUntil ([this] { return peer().isFocused(); }, 2000);
        component.grabKeyboardFocus();
        return component.hasKeyboardFocus (true);
    }

    static juce::Image snapshot (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    }

private:
    void send (juce::Point<float> p, juce::ModifierKeys mods)
    {
        eventTime += nextEventGapMs;
        nextEventGapMs = 1000;
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 eventTime);
    }

    struct Holder : juce::Component
    {
        Holder() { setOpaque (true); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    };

    juce::Component& content;
    Holder holder;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
    juce::int64 nextEventGapMs = 1000;
};
