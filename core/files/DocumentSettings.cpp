// "ApplicationSetting.xml": the settings that outlive a song.

#include "core/TrevantDocument.h"

#include "core/devices/DeviceManager.h"
#include "core/files/XmlText.h"
#include "core/platform/FolderEntries.h"
#include "core/platform/Platform.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr const char* settingsFileName = "ApplicationSetting.xml";

// Values from the file are taken only when they make sense; otherwise the current one stays.
template <typename T, typename Valid>
void readChecked (const juce::XmlElement& element, const char* name, T& target, Valid&& isValid)
{
    if (! element.hasAttribute (name))
        return;

    T value;
    if constexpr (std::is_same_v<T, bool>)
        value = element.getBoolAttribute (name, target);
    else if constexpr (std::is_same_v<T, int>)
        value = XmlText::getInt (element, name, target);
    else if constexpr (std::is_same_v<T, float>)
        value = XmlText::getFloat (element, name, target);
    else
        value = XmlText::getDouble (element, name, target);

    if (isValid (value))
        target = value;
}

bool isMidiChannel (int channel) { return channel >= 1 && channel <= 16; }

// Removes every child with one of the names in one walk: the children are taken off the front
// (one step each) and the others linked back (JUCE's own removal by name walks the list for
// every match).
void removeChildrenNamed (juce::XmlElement& parent, const juce::StringArray& names)
{
    XmlText::ChildAppender kept (parent);

    while (auto* child = parent.getFirstChildElement())
    {
        parent.removeChildElement (child, false);

        if (! child->isTextElement() && names.contains (child->getTagName()))
            delete child;
        else
            kept.add (std::unique_ptr<juce::XmlElement> (child));
    }
}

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

juce::File TrevantDocument::getBadSettingsFile (int number)
{
    return Platform::getProgramDataFolder().getChildFile (number <= 1 ? juce::String ("ApplicationSetting.bad.xml")
                                                                      : "ApplicationSetting.bad-" + juce::String (number) + ".xml");
}

void TrevantDocument::readSettings()
{
    const auto file = getSettingsFile();
    const auto content = Platform::readRegularFile (file, maxSettingsBytes);

    if (content.status == Platform::FileRead::missing)
        return;

    auto root = content.status == Platform::FileRead::read
                    ? XmlText::parseBytes (content.data, XmlText::treeBudget (content.data.getSize()))
                    : nullptr;

    if (root == nullptr)
    {
        keepSettingsFileAside (file, "could not be read");
        return;
    }

    const int version = XmlText::getInt (*root, "xmlver", 1);
    auto* device = root->getChildByName ("Device");
    auto* parameter = root->getChildByName ("Parameter");

    // The file's values are taken, and put back when the file is not used.
    const auto defaultVelocityBefore = defaultVelocity;
    const auto centreNoteNoBefore = centreNoteNo;
    const auto channelAssignmentBefore = channelAssignmentOnImport;
    const auto dissolveBefore = dissolveByChannelOnImport;
    const auto ignoreBefore = ignoreTrackWithoutNoteOnImport;
    const auto fixedChannelBefore = fixedChannelOnImport;
    const auto startChannelBefore = startChannelOnImport;

    if (parameter != nullptr)
    {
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

    // A file this program would write back larger than it may read (JUCE's layout spreads
    // long elements over lines, and writes every character outside plain ASCII as a
    // reference) would be set aside at the next start, with every value in it: it is set
    // aside now, before its inputs are opened or anything is written over. It is counted as it
    // would be written with its own values, every input it names open.
    juce::StringArray inputs;

    if (device != nullptr)
        if (auto* list = device->getChildByName ("InputMidiDevices"))
            for (auto* entry : list->getChildIterator())
                if (const auto identifier = entry->getStringAttribute ("id"); identifier.isNotEmpty())
                    inputs.add (identifier);

    if (const auto written = XmlText::textBytes (*makeSettingsElement (std::make_unique<juce::XmlElement> (*root), &inputs));
        written > maxSettingsBytes)
    {
        defaultVelocity = defaultVelocityBefore;
        centreNoteNo = centreNoteNoBefore;
        channelAssignmentOnImport = channelAssignmentBefore;
        dissolveByChannelOnImport = dissolveBefore;
        ignoreTrackWithoutNoteOnImport = ignoreBefore;
        fixedChannelOnImport = fixedChannelBefore;
        startChannelOnImport = startChannelBefore;

        keepSettingsFileAside (file, "would be written as " + juce::String ((written + (1 << 20) - 1) >> 20)
                                     + " MB, more than the " + juce::String (maxSettingsBytes >> 20)
                                     + " MB a settings file may have");
        return;
    }

    if (deviceManager != nullptr && device != nullptr)
        deviceManager->restoreEnabledInputs (*device);
}

void TrevantDocument::keepSettingsFileAside (const juce::File& file, const juce::String& reason)
{
    // The user's values are not lost to the defaults written at the end: the file stays, under
    // another name that no earlier one holds. Renamed, not read or copied: it may be anything
    // (a FIFO, a link to a device).
    juce::File bad;

    for (int number = 1; number < maxBadSettingsFiles && bad == juce::File(); ++number)
        if (Platform::renameWithoutReplacing (file, getBadSettingsFile (number)).wasOk())
            bad = getBadSettingsFile (number);

    if (bad == juce::File() && Platform::renameReplacing (file, getBadSettingsFile (maxBadSettingsFiles)))
        bad = getBadSettingsFile (maxBadSettingsFiles);

    juce::Logger::writeToLog (juce::String (settingsFileName) + " " + reason
                              + (bad != juce::File() ? "; it is kept as " + bad.getFileName() + " and the defaults are used"
                                                     : " and could not be kept aside; the defaults are used"));
}

std::unique_ptr<juce::XmlElement> TrevantDocument::makeSettingsElement (std::unique_ptr<juce::XmlElement> root,
                                                                       const juce::StringArray* inputs) const
{
    if (root == nullptr)
        root = std::make_unique<juce::XmlElement> ("Tolvane");

    root->setAttribute ("xmlver", "2");

    // The elements written anew go; every other element stays, in its order.
    const bool rewritesDevices = deviceManager != nullptr;
    removeChildrenNamed (*root, rewritesDevices ? juce::StringArray { "Device", "Parameter" }
                                                : juce::StringArray { "Parameter" });

    if (rewritesDevices)
    {
        auto* device = root->createNewChildElement ("Device");

        if (inputs != nullptr)
            DeviceManager::writeInputs (*device, *inputs);
        else
            deviceManager->writeEnabledInputs (*device);
    }

    auto* parameter = root->createNewChildElement ("Parameter");
    parameter->setAttribute ("defaultVelocity", sixDigits (defaultVelocity));
    parameter->setAttribute ("centreNoteNo", centreNoteNo);
    parameter->setAttribute ("channelAssignmentOnImport", channelAssignmentOnImport);
    parameter->setAttribute ("dissolveByChannelOnImport", dissolveByChannelOnImport ? "1" : "0");
    parameter->setAttribute ("ignoreTrackWithoutNoteOnImport", ignoreTrackWithoutNoteOnImport ? "1" : "0");
    parameter->setAttribute ("fixedChannelOnImport", fixedChannelOnImport);
    parameter->setAttribute ("startChannelOnImport", startChannelOnImport);
    return root;
}

void TrevantDocument::writeSettings()
{
    const auto file = getSettingsFile();
    const auto root = makeSettingsElement (XmlText::parseFile (file, maxSettingsBytes));

    // A file the next start would set aside is not written: the one there stays.
    if (const auto written = XmlText::textBytes (*root); written > maxSettingsBytes)
    {
        juce::Logger::writeToLog (juce::String (settingsFileName) + " was not written: it would take "
                                  + juce::String ((written + (1 << 20) - 1) >> 20) + " MB, more than the "
                                  + juce::String (maxSettingsBytes >> 20) + " MB a settings file may have");
        return;
    }

    XmlText::writeToFile (*root, file);
}
