/*
 * Keeps the MIDI input and output lists in step with the backend, polling both every 500 ms
 * through updateDeviceList. Entries are reference-counted, so a rebuild reuses an existing entry
 * for a device that is still present, and whatever port it has open stays open. When a device
 * arrives, an enabled input is reopened and the tracks that name an output are given it again.
 * Outputs are detached from every track and from the engine's queue before they are deleted.
 * Enabled inputs are saved to and restored from the settings XML by identifier.
 */
#include "core/devices/DeviceManager.h"

#include "core/Globals.h"
#include "core/TrevantDocument.h"
#include "core/files/XmlText.h"

#include <algorithm>

DeviceManager::DeviceManager (juce::MidiInputCallback* inputReceiver,
                              std::unique_ptr<MidiDeviceBackend> deviceBackend)
    : receiver (inputReceiver), backend (std::move (deviceBackend))
{
    // Both lists are filled right away, so the getters work before the first timer tick.
    updateDeviceList (true);
    updateDeviceList (false);
    startTimer (500);
}

DeviceManager::~DeviceManager()
{
    stopTimer();

    // Closing with forget false leaves enabledInputs as it is; each output still goes through
    // releaseOutput, so it is detached from the document's tracks if the document is still alive.
    for (int i = 0; i < inputs.size(); ++i)
        closeDevice (true, i, false);

    for (int i = 0; i < outputs.size(); ++i)
        closeDevice (false, i, false);

    inputs.clear();
    outputs.clear();
}

void DeviceManager::setDocument (TrevantDocument* newDocument)
{
    document = newDocument;
}

void DeviceManager::timerCallback()
{
    updateDeviceList (true);
    updateDeviceList (false);
}

//==============================================================================
bool DeviceManager::listDiffers (const DeviceList& list, const juce::Array<juce::MidiDeviceInfo>& fresh) const
{
    // Order counts: the same devices in another order, say [A, B] against [B, A], differ at index
    // 0, and the list is rebuilt in the backend's order.
    if (list.size() != fresh.size())
        return true;

    for (int i = 0; i < fresh.size(); ++i)
        if (list.getObjectPointerUnchecked (i)->deviceInfo != fresh.getReference (i))
            return true;

    return false;
}

void DeviceManager::updateDeviceList (bool isInput)
{
    juce::Array<juce::MidiDeviceInfo> fresh;
    if (backend != nullptr)
        fresh = isInput ? backend->getAvailableInputs() : backend->getAvailableOutputs();
    auto& list = listFor (isInput);

    if (! listDiffers (list, fresh))
        return;

    // Unplugged devices are closed; an enabled input keeps its identifier for its return.
    for (int i = list.size(); --i >= 0;)
    {
        if (fresh.contains (list.getObjectPointerUnchecked (i)->deviceInfo))
            continue;

        // closeDevice looks its entry up by index, so it must run before the entry is removed;
        // walking backwards keeps the indices still to visit valid.
        closeDevice (isInput, i, false);
        list.remove (i);
    }

    // Entries are rebuilt in the backend's order. Entries that are still present are reused, not
    // recreated, so their open ports and references survive.
    DeviceList rebuilt;
    juce::SortedSet<juce::String> arrived;

    for (auto& info : fresh)
    {
        if (auto existing = findDevice (info, isInput))
        {
            rebuilt.add (existing);
        }
        else
        {
            rebuilt.add (new MidiDeviceListEntry (info));
            // Only new entries are recorded, so a device that was present all along is never
            // reopened or reconnected here.
            arrived.add (info.identifier);
        }
    }

    // The previous list goes out of scope with rebuilt; kept entries live on in the new list.
    list.swapWith (rebuilt);

    if (isInput)
    {
        // This runs after the swap because getInputDevice searches inputs, which must already hold
        // the new entries.
        for (auto& identifier : arrived)
            if (enabledInputs.contains (identifier))
                getInputDevice (identifier);

        notifyInputListeners();
    }
    else
    {
        // As with inputs, getOutputDevice inside reconnectTracksTo finds the new entry only after
        // the swap.
        for (auto& identifier : arrived)
            reconnectTracksTo (identifier);

        notifyOutputListeners();
    }
}

//==============================================================================
void DeviceManager::openDevice (bool isInput, int index)
{
    // operator[] of a ReferenceCountedArray gives null for an index out of range, so a bad index
    // does nothing.
    auto entry = listFor (isInput)[index];

    if (entry == nullptr || backend == nullptr)
        return;

    const auto identifier = entry->deviceInfo.identifier;

    if (isInput)
    {
        if (entry->inDevice == nullptr)
        {
            auto input = backend->openInput (identifier, receiver);

            // If the open fails, the identifier is not added to enabledInputs.
            if (input == nullptr)
                return;

            input->start();
            entry->inDevice = std::move (input);
        }

        // The identifier is added even when the input was already open, so opening an open entry
        // still enables it.
        enabledInputs.add (identifier);
    }
    else if (entry->outDevice == nullptr)
    {
        // If the backend cannot open it, this stays null, and the next getOutputDevice tries
        // again.
        entry->outDevice = backend->openOutput (identifier);
    }
}

void DeviceManager::closeDevice (bool isInput, int index, bool forget)
{
    auto entry = listFor (isInput)[index];

    if (entry == nullptr)
        return;

    if (isInput)
    {
        // Neither the model lock nor the clock thread's input lock is held here: stopping an input
        // waits for its callback, which may be waiting for one of them.
        if (auto input = std::move (entry->inDevice))
            input->stop();

        if (forget)
            enabledInputs.removeValue (entry->deviceInfo.identifier);
    }
    else
    {
        // The entry is emptied first; the port itself is detached and deleted by releaseOutput.
        releaseOutput (std::move (entry->outDevice));
    }
}

void DeviceManager::releaseOutput (std::unique_ptr<MidiOutputPort> output)
{
    if (output == nullptr)
        return;

    // The engine reaches outputs only through the document's tracks and its queue, and the
    // clock thread sends a block's messages before it lets go of the document's model lock: once
    // both are cleared under that lock, nobody else can still hold this output. Without a
    // document no engine reaches it.
    if (auto* owner = document.get())
    {
        const juce::ScopedLock lock (owner->modelLock);

        forEachTrack ([&output] (Track& track)
        {
            if (track.getMidiOutput() == output.get())
                track.setMidiOutput (track.getMidiOutID(), nullptr);
        });

        owner->purgeEventsOfOutput (output.get());
    }

    // Deletion happens after the lock's scope has ended.
    output.reset();
}

void DeviceManager::reconnectTracksTo (const juce::String& identifier)
{
    // document is a weak reference, so it reads null once the document is gone.
    if (document == nullptr || identifier.isEmpty())
        return;

    // This first pass takes no lock and only reads. Its purpose is that an output no track names
    // is never opened.
    bool named = false;
    forEachTrack ([&] (Track& track) { named = named || track.getMidiOutID() == identifier; });

    if (! named)
        return;

    // The device is opened outside the model lock; only the assignment to tracks below holds it.
    auto* output = getOutputDevice (identifier);

    if (output == nullptr)
        return;

    const juce::ScopedLock lock (document->modelLock);
    forEachTrack ([&] (Track& track)
    {
        if (track.getMidiOutID() == identifier)
            track.setMidiOutput (identifier, output);
    });
}

// Every track the engine can reach: the pattern list, the current pattern and the song.
template <typename Visit>
void DeviceManager::forEachTrack (Visit&& visit)
{
    // A pattern that is reachable from several places is visited once for each place. The visits
    // made here only clear or set an output, so repeating one changes nothing.
    auto visitPattern = [&visit] (const Pattern* pattern)
    {
        if (pattern != nullptr)
            for (auto& track : pattern->getTracks())
                visit (*track);
    };

    // Callers check that document is not null before calling this.
    for (auto& pattern : document->getPatterns())
        visitPattern (pattern.get());

    visitPattern (document->getCurrentPattern().get());

    for (auto& instance : document->getSong().getInstances())
        visitPattern (instance.pattern.get());
}

//==============================================================================
MidiInputPort* DeviceManager::getInputDevice (const juce::String& identifier)
{
    // Only the first entry with a matching identifier is used.
    for (int i = 0; i < inputs.size(); ++i)
    {
        auto* entry = inputs.getObjectPointerUnchecked (i);

        if (entry->deviceInfo.identifier == identifier)
        {
            openDevice (true, i);
            // This is null when the backend could not open the input.
            return entry->inDevice.get();
        }
    }

    return nullptr;
}

MidiOutputPort* DeviceManager::getOutputDevice (const juce::String& identifier)
{
    for (int i = 0; i < outputs.size(); ++i)
    {
        auto* entry = outputs.getObjectPointerUnchecked (i);

        if (entry->deviceInfo.identifier == identifier)
        {
            openDevice (false, i);
            return entry->outDevice.get();
        }
    }

    return nullptr;
}

MidiDeviceListEntry::Ptr DeviceManager::getInputEntry (int index) const
{
    return inputs[index];
}

MidiDeviceListEntry::Ptr DeviceManager::findDevice (const juce::MidiDeviceInfo& info, bool isInput) const
{
    // The whole MidiDeviceInfo must match, not only its identifier.
    for (auto* entry : getDeviceList (isInput))
        if (entry->deviceInfo == info)
            return entry;

    return nullptr;
}

//==============================================================================
void DeviceManager::restoreEnabledInputs (const juce::XmlElement& deviceElement)
{
    // openDevice adds an identifier back only for an input that is present and actually opens.
    enabledInputs.clear();

    if (auto* list = deviceElement.getChildByName ("InputMidiDevices"))
        for (auto* entry : list->getChildIterator())
            if (const auto identifier = entry->getStringAttribute ("id"); identifier.isNotEmpty())
                getInputDevice (identifier);
}

void DeviceManager::writeEnabledInputs (juce::XmlElement& deviceElement) const
{
    juce::StringArray identifiers;

    // enabledInputs is a SortedSet, so identifiers are written in sorted order, not in the order
    // they were enabled.
    for (auto& identifier : enabledInputs)
        identifiers.add (identifier);

    writeInputs (deviceElement, identifiers);
}

void DeviceManager::writeInputs (juce::XmlElement& deviceElement, const juce::StringArray& identifiers)
{
    // Each call appends another "InputMidiDevices" child; the element is not replaced.
    auto* list = deviceElement.createNewChildElement ("InputMidiDevices");
    XmlText::ChildAppender entries (*list);

    for (auto& identifier : identifiers)
        entries.create ("InputMidiDevice")->setAttribute ("id", identifier);
}

//==============================================================================
void DeviceManager::addInputListener (InputDeviceUpdateListener* listener)
{
    // No duplicate check is made: a listener added twice is called twice per notification.
    inputListeners.push_back (listener);
}

void DeviceManager::removeInputListener (InputDeviceUpdateListener* listener)
{
    // The erase-remove idiom removes every occurrence of the listener.
    inputListeners.erase (std::remove (inputListeners.begin(), inputListeners.end(), listener),
                          inputListeners.end());
}

void DeviceManager::addOutputListener (OutputDeviceUpdateListener* listener)
{
    outputListeners.push_back (listener);
}

void DeviceManager::removeOutputListener (OutputDeviceUpdateListener* listener)
{
    outputListeners.erase (std::remove (outputListeners.begin(), outputListeners.end(), listener),
                           outputListeners.end());
}

namespace
{
// Calls every listener in order; one removed by an earlier call is skipped.
template <typename Listener, typename Call>
void callListeners (const std::vector<Listener*>& live, Call&& call)
{
    // The copy lets a callback add or remove listeners during the loop. A listener added during a
    // notification is not called until the next one.
    const auto snapshot = live;

    for (auto* listener : snapshot)
        if (std::find (live.begin(), live.end(), listener) != live.end())
            call (*listener);
}
}

void DeviceManager::notifyInputListeners()
{
    callListeners (inputListeners, [] (InputDeviceUpdateListener& l) { l.inputDevicesChanged(); });
}

void DeviceManager::notifyOutputListeners()
{
    callListeners (outputListeners, [] (OutputDeviceUpdateListener& l) { l.outputDevicesChanged(); });
}
