// JUCE's display and the Xlib it loaded come with the X headers, whose macros clash with JUCE's
// names: this file is compiled on its own, outside the unity batches.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "core/platform/DialogOwner.h"

#if JUCE_LINUX
 #include <map>

namespace
{
Display* xDisplay()
{
    auto* windows = juce::XWindowSystem::getInstanceWithoutCreating();
    return windows != nullptr && windows->isX11Available() ? windows->getDisplay() : nullptr;
}

::Window xWindowOf (juce::ComponentPeer& peer)
{
    return (::Window) reinterpret_cast<juce::pointer_sized_uint> (peer.getNativeHandle());
}

// The top-level window around a window: itself for a window the window manager manages (it has
// WM_STATE) or one right below the root, else the first such window around it (a plug-in's
// editor lies inside its host's window). Only the window and the windows around it inside the
// top-level one are asked about, never a window manager's frame.
::Window topLevelWindowAround (Display* display, ::Window window)
{
    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto wmState = x->xInternAtom (display, "WM_STATE", True);

    for (;;)
    {
        if (wmState != None)
        {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            const bool managed = x->xGetWindowProperty (display, window, wmState, 0, 0, False, AnyPropertyType, &type,
                                                        &format, &items, &after, &data) == Success
                                 && type != None;
            if (data != nullptr)
                x->xFree (data);
            if (managed)
                return window;
        }

        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (x->xQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return window;
        if (children != nullptr)
            x->xFree (children);
        if (parent == root || parent == 0)
            return window;
        window = parent;
    }
}

class Attachment;
std::map<juce::Component*, Attachment*> attachedDialogs;

class Attachment : private juce::ComponentListener
{
public:
    Attachment (juce::Component& d, juce::Component* o) : dialog (d), owner (o)
    {
        attachedDialogs[&dialog] = this;
        dialog.addComponentListener (this);
        nameOwner();
    }

    ~Attachment() override
    {
        dialog.removeComponentListener (this);
        attachedDialogs.erase (&dialog);
    }

    void setOwner (juce::Component* o)
    {
        owner = o;
        namedWindow = 0;
        nameOwner();
    }

private:
    // The dialog's window names the owner's top-level window, once for each window the dialog
    // gets (it gets a new one when, say, it is set always on top).
    void nameOwner()
    {
        auto* display = xDisplay();
        auto* dialogPeer = dialog.isOnDesktop() ? dialog.getPeer() : nullptr;
        auto* ownerPeer = owner != nullptr ? owner->getPeer() : nullptr;
        if (display == nullptr || dialogPeer == nullptr || ownerPeer == nullptr || ownerPeer == dialogPeer)
            return;

        const auto window = xWindowOf (*dialogPeer);
        if (window == namedWindow)
            return;

        const auto ownerWindow = topLevelWindowAround (display, xWindowOf (*ownerPeer));
        if (ownerWindow == window)
            return;

        juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xChangeProperty (display, window, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32, PropModeReplace,
                                                           reinterpret_cast<const unsigned char*> (&ownerWindow), 1);
        namedWindow = window;
    }

    // The keys go back to the owner's window while the dialog's window still holds them, so that
    // they do not fall to the window's parent when it goes.
    void giveFocusBack()
    {
        auto* display = xDisplay();
        auto* dialogPeer = dialog.isOnDesktop() ? dialog.getPeer() : nullptr;
        auto* ownerPeer = owner != nullptr && owner->isShowing() ? owner->getPeer() : nullptr;
        if (display == nullptr || dialogPeer == nullptr || ownerPeer == nullptr || ownerPeer == dialogPeer)
            return;

        ::Window focused = 0;
        int revertTo = 0;
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            juce::X11Symbols::getInstance()->xGetInputFocus (display, &focused, &revertTo);
        }

        if (focused == xWindowOf (*dialogPeer))
            ownerPeer->grabFocus();
    }

    void componentParentHierarchyChanged (juce::Component&) override { nameOwner(); }

    void componentVisibilityChanged (juce::Component&) override
    {
        // Told before the window itself is hidden.
        if (! dialog.isVisible())
            giveFocusBack();
    }

    void componentBeingDeleted (juce::Component&) override
    {
        giveFocusBack();
        delete this;
    }

    juce::Component& dialog;
    juce::Component::SafePointer<juce::Component> owner;
    ::Window namedWindow = 0;
};
}

void DialogOwner::attach (juce::Component& dialog, juce::Component* owner)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (owner == nullptr)
        return;

    if (const auto known = attachedDialogs.find (&dialog); known != attachedDialogs.end())
        known->second->setOwner (owner);
    else
        new Attachment (dialog, owner);   // deletes itself with the dialog
}

#else

void DialogOwner::attach (juce::Component&, juce::Component*) {}

#endif

juce::DialogWindow* DialogOwner::launchAsync (juce::DialogWindow::LaunchOptions& options, juce::Component* owner)
{
    auto* dialog = options.create();
    attach (*dialog, owner);
    dialog->enterModalState (true, nullptr, true);
    return dialog;
}
