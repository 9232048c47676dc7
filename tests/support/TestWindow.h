#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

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
        holder.toFront (false);   // the keyboard focus only when a test asks for it (focus)
        pumpUntil ([this] { return holder.isShowing() && holder.getPeer() != nullptr; });
        pump (30);
        leave();   // the mouse source remembers where an earlier window left it
    }

    ~TestWindow()
    {
        if (holdsFocusLock)
            focusLock (false);
        holder.removeChildComponent (&content);
        holder.removeFromDesktop();
    }

    juce::ComponentPeer& peer() { return *holder.getPeer(); }
    juce::Component& window() { return holder; }

    // Runs the message loop for a while, or until the condition holds (false on time-out).
    static void pump (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

    // A wait for something that must come: far longer than anything takes on a loaded machine,
    // so only a failing test waits it out.
    static constexpr int patientMs = 20000;

    static bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = patientMs)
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

    // Presses the alert's button of that text as a triggered click does, and waits until the
    // alert is gone: the click comes in a message, the answer's callback in another before the
    // alert is deleted, so what is asked next is not this alert. False when it has no such
    // button, or it stayed.
    static bool pressAlertButton (juce::AlertWindow& alert, const juce::String& text)
    {
        for (auto* child : alert.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                if (button->getButtonText() == text)
                {
                    const juce::Component::SafePointer<juce::AlertWindow> safe (&alert);
                    button->triggerClick();
                    return pumpUntil ([safe] { return safe == nullptr; });
                }

        return false;
    }

    // Mouse through the peer, timed like a person: a click is short (a press held over 300 ms
    // counts as a drag), and events a second apart never make a double click unless asked for.
    void move (juce::Point<float> p, juce::ModifierKeys mods = {}) { send (p, mods.withoutMouseButtons(), 1000); }
    void move (float x, float y) { move ({ x, y }); }

    void press (juce::Point<float> p, juce::ModifierKeys mods = {})
    {
        takeTurn();   // a click focuses the component under it
        send (p, mods.withoutMouseButtons(), 1000);
        send (p, mods.withFlags (juce::ModifierKeys::leftButtonModifier), 10);
    }
    void press (float x, float y) { press ({ x, y }); }

    void drag (juce::Point<float> p, juce::ModifierKeys mods = {})
    {
        send (p, mods.withFlags (juce::ModifierKeys::leftButtonModifier), 50);
    }

    void release (juce::Point<float> p, juce::ModifierKeys mods = {}) { send (p, mods.withoutMouseButtons(), 80); }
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
        send (p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 80);
        send (p, {}, 80);
    }

    // A right-button click, which the framework reports as a popup-menu click.
    void rightClick (juce::Point<float> p, juce::ModifierKeys mods = {})
    {
        takeTurn();
        send (p, mods.withoutMouseButtons(), 1000);
        send (p, mods.withFlags (juce::ModifierKeys::rightButtonModifier), 10);
        send (p, mods.withoutMouseButtons(), 80);
    }

    // One turn of the wheel over a point with the keys held (X11 reports 50/256 per notch, only
    // vertically).
    void wheel (juce::Point<float> p, float deltaY, juce::ModifierKeys mods = {}, float deltaX = 0.0f)
    {
        juce::MouseWheelDetails details {};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        juce::ModifierKeys::currentModifiers = mods.withoutMouseButtons();
        peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, p, nextEventTime (50), details);
        juce::ModifierKeys::currentModifiers = {};
    }

    // Moves the mouse out of the window, so the content sees the mouse leave.
    void leave() { send ({ -50.0f, -50.0f }, {}, 1000); }

    // A key press as the window's peer delivers it (to the focused component, then its parents).
    // The global modifier state is set as the X11 peer sets it, and the keys let go afterwards.
    // When another program took the keyboard focus meanwhile, the component focused last gets it
    // back first.
    bool key (const juce::KeyPress& keyPress)
    {
        takeTurn();
        if (focused != nullptr && ! focused->hasKeyboardFocus (true))
            focus (*focused);

        juce::ModifierKeys::currentModifiers = keyPress.getModifiers();
        const bool used = peer().handleKeyPress (keyPress);
        juce::ModifierKeys::currentModifiers = {};
        return used;
    }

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
        takeTurn();

        focused = &component;
        holder.toFront (true);
        pumpUntil ([this] { return peer().isFocused(); }, patientMs);
        component.grabKeyboardFocus();
        return component.hasKeyboardFocus (true);
    }

    // A click on a component in any window (a popup menu, a combo box's list), through its
    // top-level window's peer, with the message loop running between the steps. False when the
    // component went away before the click was complete (a menu closed by another program taking
    // the focus): callers try again.
    static bool clickComponent (juce::Component& target, juce::Point<int> local = { -1, -1 })
    {
        const juce::Component::SafePointer<juce::Component> component (&target);
        if (local.x < 0)
            local = target.getLocalBounds().getCentre();

        // Popup menus follow the mouse on a timer and ignore a release soon after they open: pause
        // between the steps as a hand would.
        const std::pair<juce::ModifierKeys, int> steps[] = {
            { {}, 300 }, { juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 100 }, { {}, 100 }
        };
        for (auto [mods, pauseMs] : steps)
        {
            if (component == nullptr || component->getPeer() == nullptr)
                return false;

            auto* top = component->getTopLevelComponent();
            const auto inTop = top->getLocalPoint (component, local).toFloat();
            juce::ModifierKeys::currentModifiers = mods;
            top->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inTop, mods,
                                              juce::MouseInputSource::defaultPressure,
                                              juce::MouseInputSource::defaultOrientation, nextEventTime (pauseMs));
            pump (pauseMs);
        }
        return true;
    }

    // A mouse event on a component of any window on the desktop (a program's own windows, its
    // dialogs), through that window's peer, gapMs after the program's previous mouse event.
    static void mouseEventOn (juce::Component& target, juce::Point<float> local, juce::ModifierKeys mods,
                              juce::int64 gapMs)
    {
        auto* top = target.getTopLevelComponent();
        auto* topPeer = top->getPeer();
        if (topPeer == nullptr)
            return;

        juce::ModifierKeys::currentModifiers = mods;
        topPeer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                   top->getLocalPoint (&target, local), mods,
                                   juce::MouseInputSource::defaultPressure,
                                   juce::MouseInputSource::defaultOrientation, nextEventTime (gapMs));
    }

    // A key press through the peer of the target's window, delivered to the target: it takes the
    // keyboard focus first when it does not have it. False when nothing used the key.
    static bool keyTo (juce::Component& target, const juce::KeyPress& keyPress)
    {
        auto* topPeer = target.getPeer();
        if (topPeer == nullptr)
            return false;

        if (! target.hasKeyboardFocus (true))
        {
            target.getTopLevelComponent()->toFront (true);
            pumpUntil ([topPeer] { return topPeer->isFocused(); });
            target.grabKeyboardFocus();
        }

        juce::ModifierKeys::currentModifiers = keyPress.getModifiers();
        const bool used = topPeer->handleKeyPress (keyPress);
        juce::ModifierKeys::currentModifiers = {};
        return used;
    }

    // This program's turn with the keyboard focus, held for the object's life, for windows a test
    // did not make itself (a program's main window and its dialogs).
    class FocusTurn
    {
    public:
        FocusTurn() { focusLock (true); }
        ~FocusTurn() { focusLock (false); }

        JUCE_DECLARE_NON_COPYABLE (FocusTurn)
    };

    // The first component of type T inside the windows on the desktop, waiting for one to appear.
    template <typename T>
    static T* findOnDesktop (int timeoutMs = 3000)
    {
        T* found = nullptr;
        pumpUntil ([&found]
                   {
                       auto& desktop = juce::Desktop::getInstance();
                       for (int i = 0; i < desktop.getNumComponents() && found == nullptr; ++i)
                           found = findIn<T> (*desktop.getComponent (i));
                       return found != nullptr;
                   },
                   timeoutMs);
        return found;
    }

    template <typename T>
    static T* findIn (juce::Component& parent)
    {
        if (auto* match = dynamic_cast<T*> (&parent))
            return match;
        for (auto* child : parent.getChildren())
            if (auto* match = findIn<T> (*child))
                return match;
        return nullptr;
    }

    static juce::Image snapshot (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    }

private:
    // Test programs run side by side on one X server, and a click or a focus request in one takes
    // the keyboard focus from the others (a popup menu closes, a field commits). Windows that click,
    // type or ask for the focus take turns: a lock held from then until the window closes.
    void takeTurn()
    {
        if (! holdsFocusLock)
            holdsFocusLock = focusLock (true);
    }

    // One lock per X display across processes, counted within the process.
    static bool focusLock (bool acquire)
    {
        static int count = 0;
        static int fd = -1;

        if (! acquire)
        {
            if (--count == 0 && fd >= 0)
            {
                ::flock (fd, LOCK_UN);
                ::close (fd);
                fd = -1;
            }
            return false;
        }

        // A child process that a test starts while it holds the turn shares that turn.
        if (count++ == 0 && std::getenv ("TOLVANE_PARENT_HOLDS_FOCUS_TURN") == nullptr)
        {
            const char* display = std::getenv ("DISPLAY");
            const auto path = "/tmp/tolvane-test-focus-"
                              + juce::String (display != nullptr ? display : "none").retainCharacters ("0123456789")
                              + ".lock";
            fd = ::open (path.toRawUTF8(), O_CREAT | O_RDWR, 0666);
            // wait for our turn, but never hang a test run on a forgotten lock
            for (int waited = 0; fd >= 0 && ::flock (fd, LOCK_EX | LOCK_NB) != 0 && waited < 120000; waited += 20)
                ::usleep (20000);
        }
        return true;
    }

    // One clock for every mouse event of the program, so that no event is older than the last.
    static juce::int64 nextEventTime (juce::int64 gapMs)
    {
        static juce::int64 time = juce::Time::currentTimeMillis();
        return time += gapMs;
    }

    void send (juce::Point<float> p, juce::ModifierKeys mods, juce::int64 gapMs)
    {
        const auto eventTime = nextEventTime (gapMs);
        juce::ModifierKeys::currentModifiers = mods;   // as the X11 peer does before it passes the event on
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
    juce::Component::SafePointer<juce::Component> focused;
    bool holdsFocusLock = false;
};

// A pixel of a snapshot as 0xAARRGGBB.
inline juce::uint32 argbAt (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getARGB(); }
