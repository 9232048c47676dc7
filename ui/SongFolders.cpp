#include "ui/SongFolders.h"

#include "core/Globals.h"
#include "core/platform/DialogOwner.h"
#include "core/platform/FolderEntries.h"
#include "core/platform/Platform.h"

namespace SongFolders
{
juce::File getUserDataRoot()
{
    return Platform::getProgramDataFolder().getChildFile (userDataFolderName);
}

juce::File getBackupRoot()
{
    return Platform::getProgramDataFolder().getChildFile (backupFolderName);
}

juce::String checkSingleName (const juce::String& text)
{
    if (text.trim().isEmpty())
        return "Please enter a name.";

    if (text.containsAnyOf ("/\\"))
        return "A name cannot contain \"/\" or \"\\\".";

    if (text == "." || text == "..")
        return "\"" + text + "\" cannot be used as a name.";

    for (auto c : text)
        if (c < 0x20 || c == 0x7f)
            return "A name cannot contain control characters.";

    return {};
}

juce::File childNamed (const juce::File& folder, const juce::String& name, juce::String& problem)
{
    problem = checkSingleName (name);

    if (problem.isNotEmpty())
        return {};

    const auto child = Platform::childOf (folder, name);

    // Whatever the framework makes of the text, the result must sit right in the folder.
    if (! isSameFile (child.getParentDirectory(), folder))
    {
        problem = "\"" + name + "\" cannot be used as a name.";
        return {};
    }

    return child;
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    return a.getFullPathName() == b.getFullPathName();
}

bool isWithin (const juce::File& file, const juce::File& folder)
{
    return isSameFile (file, folder) || file.isAChildOf (folder);
}

bool isDeletableUserItem (const juce::File& file)
{
    return file.isAChildOf (getUserDataRoot());
}

bool isWritableSongFolder (const juce::File& folder)
{
    return isWithin (folder, getUserDataRoot());
}

void tell (juce::Component* over, const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::NoIcon)
                                      .withTitle (title)
                                      .withMessage (message)
                                      .withButton ("OK")
                                      .withAssociatedComponent (over),
                                  (juce::ModalComponentManager::Callback*) nullptr);
}

namespace
{
// The framework's question selects all of its field's text whenever the field gets the keys, so
// that a name offered is replaced by what is typed. The field gets them again also when its
// window does (a click on the window it blocks gives that window the keys a moment), and the next
// key replaced what the person had typed. The text is selected as the question opens and when Tab
// or a click brings the keys to the field, not when they come back to the window: the question is
// told only when the keys leave its window or come back, not when they move inside it.
class FolderQuestion : public juce::AlertWindow
{
public:
    using juce::AlertWindow::AlertWindow;

    void focusOfChildComponentChanged (FocusChangeType cause) override
    {
        const bool keysHere = isParentOf (juce::Component::getCurrentlyFocusedComponent());

        for (auto* child : getChildren())
            if (auto* field = dynamic_cast<juce::TextEditor*> (child))
                field->setSelectAllWhenFocused (keysHere);

        juce::AlertWindow::focusOfChildComponentChanged (cause);
    }
};

juce::AlertWindow* makeQuestion (juce::Component* over, const juce::String& title, const juce::String& message)
{
    auto* window = new FolderQuestion (title, message, juce::MessageBoxIconType::NoIcon, over);
    DialogOwner::attach (*window, over);
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    return window;
}
}

void askForText (juce::Component* over, const juce::String& title, const juce::String& message,
                 const juce::String& fieldName, const juce::String& initialText,
                 std::function<void (const juce::String&)> onOk)
{
    auto* window = makeQuestion (over, title, message);
    window->addTextEditor (fieldName, initialText);

    // The buttons come first in the window's focus order, so the first of them would take the
    // keyboard when the window opens, or when a window manager gives it the focus later; the
    // field goes before them.
    for (auto* child : window->getChildren())
        child->setExplicitFocusOrder (dynamic_cast<juce::TextEditor*> (child) != nullptr ? 1 : 2);

    juce::Component::SafePointer<juce::Component> target (over);

    // The callback runs before the window is deleted, so the field can still be read.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([window, fieldName, target, onOk] (int result)
    {
        if (result == 1 && target != nullptr && onOk != nullptr)
            onOk (window->getTextEditorContents (fieldName));
    }), true);
}

void askToConfirm (juce::Component* over, const juce::String& title, const juce::String& message,
                   std::function<void()> onOk)
{
    auto* window = makeQuestion (over, title, message);
    juce::Component::SafePointer<juce::Component> target (over);

    window->enterModalState (true, juce::ModalCallbackFunction::create ([target, onOk] (int result)
    {
        if (result == 1 && target != nullptr && onOk != nullptr)
            onOk();
    }), true);
}
}
