/*
 * Plays the part of the system's MIDI devices for a test: it edits inputs and outputs, and a
 * Backend from makeBackend lists those infos and opens ports from them. An opened Input or Output
 * enters liveInputs or liveOutputs while it exists and, on destruction, leaves the map and adds
 * one to closedInputs or closedOutputs. makeBackend uses shared_from_this, so the system must
 * already be owned by a shared_ptr, which create provides. Sends are appended under sentLock and
 * copied out by blocksSentTo and messagesSentNowTo; that lock guards only those two maps.
 */
#pragma once

#include "core/devices/MidiDeviceBackend.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

// MIDI devices for tests: plug and unplug them, see what is open, play into inputs and read
// what was sent to outputs. The system (shared with the backend handed to a DeviceManager)
// outlives the ports it opened.
class FakeMidiSystem : public std::enable_shared_from_this<FakeMidiSystem>
{
public:
    // One sendBlockOfMessages call, holding its buffer, start time and rate as passed.
    struct SentBlock
    {
        juce::MidiBuffer buffer;
        double startMs = 0.0;
        double samplesPerSecond = 0.0;
    };

    class Output final : public MidiOutputPort
    {
    public:
        Output (std::shared_ptr<FakeMidiSystem> owner, const juce::MidiDeviceInfo& info)
            : system (std::move (owner)), deviceInfo (info)
        {
            // Keyed by identifier: a second open of the same device replaces the entry, and
            // destroying either port erases it.
            system->liveOutputs[deviceInfo.identifier] = this;
        }

        ~Output() override
        {
            system->liveOutputs.erase (deviceInfo.identifier);
            // Counted per identifier so a test can tell a port was closed after its live entry is
            // gone.
            ++system->closedOutputs[deviceInfo.identifier];
        }

        juce::String getIdentifier() const override { return deviceInfo.identifier; }
        juce::String getName() const override { return deviceInfo.name; }

        void sendMessageNow (const juce::MidiMessage& message) override
        {
            const std::lock_guard<std::mutex> lock (system->sentLock);
            system->sentNow[deviceInfo.identifier].push_back (message);
        }

        void sendBlockOfMessages (const juce::MidiBuffer& buffer, double startMs, double rate) override
        {
            const std::lock_guard<std::mutex> lock (system->sentLock);
            system->sentBlocks[deviceInfo.identifier].push_back ({ buffer, startMs, rate });
        }

    private:
        std::shared_ptr<FakeMidiSystem> system;
        juce::MidiDeviceInfo deviceInfo;
    };

    class Input final : public MidiInputPort
    {
    public:
        Input (std::shared_ptr<FakeMidiSystem> owner, const juce::MidiDeviceInfo& info,
               juce::MidiInputCallback* receiver)
            : system (std::move (owner)), deviceInfo (info), callback (receiver)
        {
            system->liveInputs[deviceInfo.identifier] = this;
        }

        ~Input() override
        {
            system->liveInputs.erase (deviceInfo.identifier);
            ++system->closedInputs[deviceInfo.identifier];
        }

        juce::String getIdentifier() const override { return deviceInfo.identifier; }
        juce::String getName() const override { return deviceInfo.name; }
        void start() override { started = true; }
        void stop() override { started = false; }

        // What the system's input thread would do when a message comes in.
        void play (const juce::MidiMessage& message)
        {
            // Messages played before start, after stop or with no receiver are dropped; the
            // receiver gets a null source.
            if (started && callback != nullptr)
                callback->handleIncomingMidiMessage (nullptr, message);
        }

        bool started = false;

    private:
        std::shared_ptr<FakeMidiSystem> system;
        juce::MidiDeviceInfo deviceInfo;
        juce::MidiInputCallback* callback = nullptr;
    };

    class Backend final : public MidiDeviceBackend
    {
    public:
        explicit Backend (std::shared_ptr<FakeMidiSystem> owner) : system (std::move (owner)) {}

        juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override { return system->inputs; }
        juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override { return system->outputs; }

        std::unique_ptr<MidiInputPort> openInput (const juce::String& identifier,
                                                  juce::MidiInputCallback* callback) override
        {
            // Counts every attempt, including those for unplugged or refused identifiers, before
            // looking the device up.
            ++system->inputOpens[identifier];
            for (auto& info : system->inputs)
                if (info.identifier == identifier && ! system->refusing.contains (identifier))
                    return std::make_unique<Input> (system, info, callback);
            // An empty pointer when the identifier is not plugged in or is listed in refusing.
            return {};
        }

        std::unique_ptr<MidiOutputPort> openOutput (const juce::String& identifier) override
        {
            ++system->outputOpens[identifier];
            for (auto& info : system->outputs)
                if (info.identifier == identifier && ! system->refusing.contains (identifier))
                    return std::make_unique<Output> (system, info);
            return {};
        }

    private:
        std::shared_ptr<FakeMidiSystem> system;
    };

    static std::shared_ptr<FakeMidiSystem> create() { return std::make_shared<FakeMidiSystem>(); }

    std::unique_ptr<MidiDeviceBackend> makeBackend() { return std::make_unique<Backend> (shared_from_this()); }

    void plugInput (const juce::String& name, const juce::String& identifier) { inputs.add ({ name, identifier }); }
    void plugOutput (const juce::String& name, const juce::String& identifier) { outputs.add ({ name, identifier }); }

    void unplugInput (const juce::String& identifier)
    {
        // Removes only the listed info; a port already open stays alive and stays in liveInputs.
        inputs.removeIf ([&] (const juce::MidiDeviceInfo& d) { return d.identifier == identifier; });
    }

    void unplugOutput (const juce::String& identifier)
    {
        outputs.removeIf ([&] (const juce::MidiDeviceInfo& d) { return d.identifier == identifier; });
    }

    // Looks up a port that is open now and opens nothing; null once that port is destroyed.
    Input* openInput (const juce::String& identifier) const
    {
        auto it = liveInputs.find (identifier);
        return it == liveInputs.end() ? nullptr : it->second;
    }

    Output* openOutput (const juce::String& identifier) const
    {
        auto it = liveOutputs.find (identifier);
        return it == liveOutputs.end() ? nullptr : it->second;
    }

    std::vector<SentBlock> blocksSentTo (const juce::String& identifier)
    {
        const std::lock_guard<std::mutex> lock (sentLock);
        // A copy; operator[] adds an empty entry for an unseen identifier, so that case returns an
        // empty vector.
        return sentBlocks[identifier];
    }

    std::vector<juce::MidiMessage> messagesSentNowTo (const juce::String& identifier)
    {
        const std::lock_guard<std::mutex> lock (sentLock);
        return sentNow[identifier];
    }

    juce::Array<juce::MidiDeviceInfo> inputs;
    juce::Array<juce::MidiDeviceInfo> outputs;
    juce::StringArray refusing;                      // identifiers whose open fails
    std::map<juce::String, int> inputOpens, outputOpens, closedInputs, closedOutputs;

private:
    // Raw pointers, valid only while their port lives, since each port's destructor erases its
    // entry.
    std::map<juce::String, Input*> liveInputs;
    std::map<juce::String, Output*> liveOutputs;
    std::mutex sentLock;
    std::map<juce::String, std::vector<SentBlock>> sentBlocks;
    std::map<juce::String, std::vector<juce::MidiMessage>> sentNow;
};

// The receiver of an input a test opens but does not listen to.
struct NoInput : juce::MidiInputCallback
{
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override {}
};
