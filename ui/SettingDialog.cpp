/*
 * Opens the settings dialog: a fixed-size window with a JUCE-drawn title bar that Escape closes.
 * Its content is a new SettingView for the given device manager and document, centred around the
 * given component.
 */
#include "ui/SettingDialog.h"

#include "core/Globals.h"
#include "core/platform/DialogOwner.h"
#include "ui/SettingView.h"

namespace SettingDialog
{
juce::DialogWindow* launch (DeviceManager* deviceManager, TrevantDocument& document, juce::Component* centreAround)
{
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Setting";
    options.dialogBackgroundColour = defaultBackgroundColour;
    options.content.setOwned (new SettingView (deviceManager, &document));
    options.componentToCentreAround = centreAround;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = false;
    return DialogOwner::launchAsync (options, centreAround);
}
}
