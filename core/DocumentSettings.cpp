// "ApplicationSetting.xml": the settings that outlive a song.

#include "core/TrevantDocument.h"

#include "core/DeviceManager.h"
#include "core/XmlText.h"
#include "core/platform/Platform.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr const char* settingsFileName = "ApplicationSetting.xml";

// Values from the file are taken only when they make sense; otherwise the current one stays.
template <typename T, typename Valid>
void readChecked (const juce::XmlElement& element, const char* name, T& target, Valid&& isValid)
{
    // A missing attribute returns at once and leaves target as it is.
    if (! element.hasAttribute (name))
        return;

    T value;
    // The getter is picked at compile time by T: bool and int have their own, and any other type
    // (float here) is read as double and narrowed, so "0.708661" gives 0.708661f.
    if constexpr (std::is_same_v<T, bool>)
        value = element.getBoolAttribute (name, target);
    else if constexpr (std::is_same_v<T, int>)
        value = element.getIntAttribute (name, target);
    else
        value = (T) element.getDoubleAttribute (name, (double) target);

    // A value the check rejects is dropped: centreNoteNo="200" fails 0 to 127, so the current note
    // number stays.
    if (isValid (value))
        target = value;
}

bool isMidiChannel (int channel) { return channel >= 1 && channel <= 16; }

// Six significant digits, as "%g" writes them: 90/127 is "0.708661".
juce::String sixDigits (float value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%g", (double) value);
    return text;
}
}

juce::File TrevantDocument::getSettingsFile()
{
    return Platform::getProgramDataFolder().getChildFile (settingsFileName);
}

void TrevantDocument::readSettings()
{
    // No file, or XML that does not parse, returns before anything is touched, so every setting
    // keeps its current value.
    auto root = XmlText::parseFile (getSettingsFile());

    if (root == nullptr)
        return;

    // A root without xmlver counts as version 1.
    const int version = root->getIntAttribute ("xmlver", 1);

    // Inputs are restored before the Parameter check, so a file without Parameter still restores
    // them.
    if (deviceManager != nullptr)
        if (auto* device = root->getChildByName ("Device"))
            deviceManager->restoreEnabledInputs (*device);

    auto* parameter = root->getChildByName ("Parameter");
    if (parameter == nullptr)
        return;

    // defaultVelocity is taken only from files whose xmlver is not 1, and writeSettings writes
    // "2". NaN, infinities and values outside 0 to 1 are rejected.
    if (version != 1)
        readChecked (*parameter, "defaultVelocity", defaultVelocity,
                     [] (float v) { return std::isfinite (v) && v >= 0.0f && v <= 1.0f; });

    readChecked (*parameter, "centreNoteNo", centreNoteNo, [] (int n) { return n >= 0 && n <= 127; });
    readChecked (*parameter, "channelAssignmentOnImport", channelAssignmentOnImport,
                 [] (int choice) { return choice >= 0 && choice <= 2; });
    readChecked (*parameter, "dissolveByChannelOnImport", dissolveByChannelOnImport, [] (bool) { return true; });
    readChecked (*parameter, "ignoreTrackWithoutNoteOnImport", ignoreTrackWithoutNoteOnImport, [] (bool) { return true; });
    readChecked (*parameter, "fixedChannelOnImport", fixedChannelOnImport, isMidiChannel);
    readChecked (*parameter, "startChannelOnImport", startChannelOnImport, isMidiChannel);
}

void TrevantDocument::writeSettings()
{
    const auto file = getSettingsFile();
    // The existing file is read first so that children other than Device and Parameter, and root
    // attributes other than xmlver, survive the rewrite.
    auto root = XmlText::parseFile (file);

    if (root == nullptr)
        root = std::make_unique<juce::XmlElement> ("Tolvane");

    root->setAttribute ("xmlver", "2");

    // Without a device manager, the old Device element stays as it was.
    if (deviceManager != nullptr)
    {
        // Every old Device is removed, duplicates too, so exactly one new one follows.
        while (auto* old = root->getChildByName ("Device"))
            root->removeChildElement (old, true);

        auto* device = root->createNewChildElement ("Device");
        deviceManager->writeEnabledInputs (*device);
    }

    while (auto* old = root->getChildByName ("Parameter"))
        root->removeChildElement (old, true);

    auto* parameter = root->createNewChildElement ("Parameter");
    parameter->setAttribute ("defaultVelocity", sixDigits (defaultVelocity));
    parameter->setAttribute ("centreNoteNo", centreNoteNo);
    parameter->setAttribute ("channelAssignmentOnImport", channelAssignmentOnImport);
    parameter->setAttribute ("dissolveByChannelOnImport", dissolveByChannelOnImport ? "1" : "0");
    parameter->setAttribute ("ignoreTrackWithoutNoteOnImport", ignoreTrackWithoutNoteOnImport ? "1" : "0");
    parameter->setAttribute ("fixedChannelOnImport", fixedChannelOnImport);
    parameter->setAttribute ("startChannelOnImport", startChannelOnImport);

    XmlText::writeToFile (*root, file);
}
