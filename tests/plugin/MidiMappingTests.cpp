// The built bundle's answer to a host that asks which parameter stands for a MIDI controller
// (IMidiMapping), as the SDK's validator and hosts ask: for every channel and controller number,
// and past them.

#include "PluginHost.h"

#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <set>

namespace
{
Steinberg::IPtr<Steinberg::Vst::IComponent> componentOfLoaded (juce::AudioPluginInstance& plugin)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;

    plugin.getExtensions (visitor);
    return Steinberg::IPtr<Steinberg::Vst::IComponent> (visitor.component);
}

// An edit controller of the bundle's own class, made by its factory and connected to a loaded
// component, as a host that keeps the two apart makes and connects them.
class ConnectedController
{
public:
    explicit ConnectedController (Steinberg::Vst::IComponent& componentToControl)
        : library (dlopen (TOLVANE_VST3_BINARY, RTLD_NOW | RTLD_LOCAL)),
          component (&componentToControl)
    {
        if (library == nullptr)
            return;

        using GetFactory = Steinberg::IPluginFactory* PLUGIN_API (*)();
        if (auto* getFactory = reinterpret_cast<GetFactory> (dlsym (library, "GetPluginFactory")))
            factory = Steinberg::owned (getFactory());

        Steinberg::TUID controllerClass {};
        void* made = nullptr;
        if (factory == nullptr || component->getControllerClassId (controllerClass) != Steinberg::kResultOk
            || factory->createInstance (controllerClass, Steinberg::Vst::IEditController::iid, &made)
                   != Steinberg::kResultOk)
            return;

        controller = Steinberg::owned (static_cast<Steinberg::Vst::IEditController*> (made));
        controller->initialize (nullptr);
        controllerPoint = Steinberg::FUnknownPtr<Steinberg::Vst::IConnectionPoint> (controller);
        componentPoint = Steinberg::FUnknownPtr<Steinberg::Vst::IConnectionPoint> (component);
        if (controllerPoint != nullptr && componentPoint != nullptr)
            controllerPoint->connect (componentPoint);
    }

    ~ConnectedController()
    {
        if (controllerPoint != nullptr && componentPoint != nullptr)
            controllerPoint->disconnect (componentPoint);
        if (controller != nullptr)
            controller->terminate();

        controllerPoint = nullptr;
        componentPoint = nullptr;
        controller = nullptr;
        factory = nullptr;
        if (library != nullptr)
            dlclose (library);
    }

    Steinberg::Vst::IEditController* get() const { return controller; }

private:
    void* library = nullptr;
    Steinberg::IPtr<Steinberg::Vst::IComponent> component;
    Steinberg::IPtr<Steinberg::IPluginFactory> factory;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controller;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> controllerPoint, componentPoint;

    JUCE_DECLARE_NON_COPYABLE (ConnectedController)
};
}

TEST (PluginMidiMapping, EveryChannelAndControllerHasAParameterOfItsOwnAndNothingPastThem)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    const auto component = componentOfLoaded (*plugin);
    ASSERT_NE (component, nullptr);

    ConnectedController controller (*component);
    ASSERT_NE (controller.get(), nullptr);
    Steinberg::FUnknownPtr<Steinberg::Vst::IMidiMapping> mapping (controller.get());
    ASSERT_NE (mapping, nullptr);

    std::set<Steinberg::Vst::ParamID> parameters;
    for (Steinberg::int32 i = 0; i < controller.get()->getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo info {};
        if (controller.get()->getParameterInfo (i, info) == Steinberg::kResultOk)
            parameters.insert (info.id);
    }

    // A host asks about every controller number up to kCountCtrlNumber (aftertouch and pitch bend
    // are the last two) on each of the bus's 16 channels.
    std::set<Steinberg::Vst::ParamID> answered;
    for (Steinberg::int16 channel = 0; channel < 16; ++channel)
        for (Steinberg::Vst::CtrlNumber number = 0; number < Steinberg::Vst::kCountCtrlNumber; ++number)
        {
            Steinberg::Vst::ParamID id = Steinberg::Vst::kNoParamId;
            ASSERT_EQ (mapping->getMidiControllerAssignment (0, channel, number, id), Steinberg::kResultTrue)
                << channel << " " << number;
            EXPECT_EQ (parameters.count (id), 1u) << channel << " " << number;
            answered.insert (id);
        }
    EXPECT_EQ (answered.size(), 16u * Steinberg::Vst::kCountCtrlNumber);

    // Past them: the table's own end (kCountCtrlNumber, which the SDK's validator asks about),
    // a channel past the bus's, and numbers below zero.
    constexpr Steinberg::Vst::CtrlNumber end = Steinberg::Vst::kCountCtrlNumber;
    const std::pair<Steinberg::int16, Steinberg::Vst::CtrlNumber> outside[] = {
        { 0, end }, { 15, end }, { 15, end + 1 }, { 3, 32767 }, { 0, -1 }, { 15, -32768 },
        { 16, 0 }, { -1, 7 }, { 32767, 7 }, { -32768, 129 }
    };
    for (auto [channel, number] : outside)
    {
        Steinberg::Vst::ParamID id = Steinberg::Vst::kNoParamId;
        EXPECT_EQ (mapping->getMidiControllerAssignment (0, channel, number, id), Steinberg::kResultFalse)
            << channel << " " << number;
    }
}
