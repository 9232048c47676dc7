#pragma once

// The standalone program inside a test process, as a person meets it: the real Application with
// its document, clock thread, MIDI devices and main window on the desktop. Mouse and keys go in
// through the windows' peers, as the X server's events do. A quit request ends the session
// instead of the test's message loop; end() then shuts the program down as the framework would.
// For programs that link the standalone shell (tolvane_app).

#include "core/TrevantDocument.h"
#include "standalone/Application.h"
#include "support/FakeMidiDevices.h"
#include "support/TestWindow.h"
#include "ui/DesktopHelpers.h"
#include "ui/TrevantMainComponent.h"

#include <gtest/gtest.h>

#include <memory>

class ProgramSession
{
public:
    // With fake MIDI devices when given, else the system's.
    explicit ProgramSession (std::shared_ptr<FakeMidiSystem> devices = {})
    {
        // Marks the process as a program, as the framework's entry point would.
        juce::JUCEApplicationBase::createInstance = &createNothing;
        start (std::move (devices));
    }

    ~ProgramSession()
    {
        end();
        juce::JUCEApplicationBase::createInstance = nullptr;
    }

    // Starts the program (again, after end()): a new document, clock, devices and window.
    void start (std::shared_ptr<FakeMidiSystem> devices = {})
    {
        end();
        app = std::make_unique<SessionApplication> (std::move (devices));
        app->initialise ({});
        // Shown, painted and refreshed once, as the window appears to a person.
        TestWindow::pumpUntil ([this] { return window().isShowing() && window().getPeer() != nullptr; });
        TestWindow::pump (100);
    }

    // What the framework does once the dispatch loop has ended: shutdown, then the application
    // object goes.
    void end()
    {
        if (app == nullptr)
            return;

        app->shutdown();
        app.reset();
        TestWindow::pump (20);
    }

    // Every alert and dialog a step left open goes, the inner ones first.
    void closeEveryDialog() const
    {
        DesktopHelpers::closeAll();
        document().closeFileDialog();
        for (int i = 0; i < 8; ++i)
            if (auto* modal = juce::Component::getCurrentlyModalComponent())
            {
                const juce::Component::SafePointer<juce::Component> safe (modal);
                modal->exitModalState (0);
                TestWindow::pumpUntil ([safe] { return safe == nullptr || ! safe->isCurrentlyModal(); });
            }
        TestWindow::pump (100);
    }

    bool isRunning() const noexcept { return app != nullptr; }
    bool quitRequested() const noexcept { return app != nullptr && app->quitRequests > 0; }
    int quitRequests() const noexcept { return app != nullptr ? app->quitRequests : 0; }

    Application& application() const { return *app; }
    TrevantDocument& document() const { return *app->getDocument(); }
    juce::DocumentWindow& window() const { return *app->getMainWindow(); }
    TrevantMainComponent& mainComponent() const
    {
        return *dynamic_cast<TrevantMainComponent*> (app->findMainComponent());
    }

    //==============================================================================
    // Mouse, timed like a hand: the pointer arrives, the button goes down, and up a moment later.
    static void click (juce::Component& target, juce::Point<int> local = { -1, -1 }, juce::ModifierKeys mods = {})
    {
        const auto p = pointIn (target, local);
        TestWindow::mouseEventOn (target, p, mods.withoutMouseButtons(), 1000);
        TestWindow::mouseEventOn (target, p, mods.withFlags (juce::ModifierKeys::leftButtonModifier), 10);
        TestWindow::mouseEventOn (target, p, mods.withoutMouseButtons(), 80);
        TestWindow::pump (20);
    }

    static void rightClick (juce::Component& target, juce::Point<int> local = { -1, -1 })
    {
        const auto p = pointIn (target, local);
        TestWindow::mouseEventOn (target, p, {}, 1000);
        TestWindow::mouseEventOn (target, p, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 10);
        TestWindow::mouseEventOn (target, p, {}, 80);
        TestWindow::pump (20);
    }

    // Presses at `from` on one component, moves in steps and lets go at `to` on another (the
    // same one when only one is given); positions are each component's own.
    static void drag (juce::Component& source, juce::Point<int> from, juce::Component& target, juce::Point<int> to,
                      juce::ModifierKeys mods = {}, int steps = 8)
    {
        const auto down = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
        const auto start = pointIn (source, from);
        TestWindow::mouseEventOn (source, start, mods.withoutMouseButtons(), 1000);
        TestWindow::mouseEventOn (source, start, down, 10);

        const auto end = source.getLocalPoint (&target, pointIn (target, to));
        for (int i = 1; i <= steps; ++i)
        {
            TestWindow::mouseEventOn (source, start + (end - start) * ((float) i / (float) steps), down, 30);
            TestWindow::pump (5);
        }

        TestWindow::mouseEventOn (source, end, mods.withoutMouseButtons(), 60);
        TestWindow::pump (30);
    }

    static void drag (juce::Component& c, juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys mods = {})
    {
        drag (c, from, c, to, mods);
    }

    // A key to a component of any window, which takes the keyboard focus first.
    static bool key (juce::Component& target, const juce::KeyPress& press)
    {
        const bool used = TestWindow::keyTo (target, press);
        TestWindow::pump (20);
        return used;
    }

    // A key to whatever has the keyboard focus now (the main component when nothing has).
    bool key (const juce::KeyPress& press)
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return key (focused != nullptr ? *focused : static_cast<juce::Component&> (mainComponent()), press);
    }

    static bool typeText (juce::Component& target, const juce::String& text)
    {
        bool used = true;
        for (auto c : text)
            used = key (target, juce::KeyPress (c, {}, c)) && used;
        return used;
    }

    // The window manager's close button: the window is asked to close through its peer.
    void closeWindow()
    {
        window().getPeer()->handleUserClosingWindow();
        TestWindow::pump (50);
    }

    // Files dragged from a file manager over the main window and let go at `local` (the main
    // component's position); true when the window took them.
    bool dropFiles (const juce::StringArray& paths, juce::Point<int> local = { 400, 300 })
    {
        auto& main = mainComponent();
        auto* peer = window().getPeer();
        juce::ComponentPeer::DragInfo info;
        info.files = paths;
        info.position = peer->getComponent().getLocalPoint (&main, local);

        peer->handleDragMove (info);
        TestWindow::pump (20);
        const bool taken = peer->handleDragDrop (info);
        TestWindow::pump (50);
        return taken;
    }

    //==============================================================================
    // Message boxes and dialogs on the desktop.
    static juce::AlertWindow* findAlert (const juce::String& title = {}, int timeoutMs = 2000)
    {
        juce::AlertWindow* found = nullptr;
        TestWindow::pumpUntil ([&]
                               {
                                   found = nullptr;
                                   auto& desktop = juce::Desktop::getInstance();
                                   for (int i = desktop.getNumComponents(); --i >= 0 && found == nullptr;)
                                       if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                                           if (title.isEmpty() || alert->getName() == title)
                                               found = alert;
                                   return found != nullptr;
                               },
                               timeoutMs);
        return found;
    }

    static int numAlerts()
    {
        int count = 0;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            count += dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)) != nullptr ? 1 : 0;
        return count;
    }

    // The message of an alert: its accessible description is "<title>. <message>".
    static juce::String messageOf (juce::AlertWindow& alert)
    {
        return alert.getDescription().fromFirstOccurrenceOf (alert.getName() + ". ", false, false);
    }

    static juce::TextButton* buttonOf (juce::Component& window, const juce::String& text)
    {
        for (auto* child : window.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                if (button->getButtonText() == text)
                    return button;
        return nullptr;
    }

    // Clicks the alert's button with that text; false when it has none.
    static bool answer (juce::AlertWindow& alert, const juce::String& buttonText)
    {
        auto* button = buttonOf (alert, buttonText);
        if (button == nullptr)
            return false;

        click (*button);
        TestWindow::pump (50);
        return true;
    }

    // The dialog window with that title, on the desktop.
    static juce::DialogWindow* findDialog (const juce::String& title, int timeoutMs = 2000)
    {
        juce::DialogWindow* found = nullptr;
        TestWindow::pumpUntil ([&]
                               {
                                   found = nullptr;
                                   auto& desktop = juce::Desktop::getInstance();
                                   for (int i = desktop.getNumComponents(); --i >= 0 && found == nullptr;)
                                       if (auto* dialog = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)))
                                           if (dialog->getName() == title)
                                               found = dialog;
                                   return found != nullptr;
                               },
                               timeoutMs);
        return found;
    }

    //==============================================================================
    // Everything the program shows on the desktop, back to front, drawn into one picture of the
    // main window's area, as a screen grab would show it.
    juce::Image screenGrab() const
    {
        auto& main = window();
        const auto area = main.getScreenBounds();
        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
        juce::Graphics g (image);

        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            auto* c = desktop.getComponent (i);
            if (c == nullptr || ! c->isVisible() || c->getPeer() == nullptr)
                continue;

            const auto bounds = c->getScreenBounds();
            if (! bounds.intersects (area))
                continue;

            g.drawImageAt (c->createComponentSnapshot (c->getLocalBounds(), true, 1.0f),
                           bounds.getX() - area.getX(), bounds.getY() - area.getY());
        }
        return image;
    }

private:
    class SessionApplication final : public Application
    {
    public:
        explicit SessionApplication (std::shared_ptr<FakeMidiSystem> d) : devices (std::move (d)) {}

        int quitRequests = 0;

    protected:
        std::unique_ptr<MidiDeviceBackend> createDeviceBackend() override
        {
            return devices != nullptr ? devices->makeBackend() : Application::createDeviceBackend();
        }

        void quitApplication() override { ++quitRequests; }

    private:
        std::shared_ptr<FakeMidiSystem> devices;
    };

    static juce::JUCEApplicationBase* createNothing() { return nullptr; }

    static juce::Point<float> pointIn (juce::Component& c, juce::Point<int> local)
    {
        return (local.x < 0 ? c.getLocalBounds().getCentre() : local).toFloat();
    }

    // Windows of this program click, type and take the focus: it holds its turn meanwhile.
    TestWindow::FocusTurn turn;
    std::unique_ptr<SessionApplication> app;
};

// The folder where the program keeps the user's songs (under the test's home).
inline juce::File userDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("LUMR AUDIO/Tolvane/userdata");
}
