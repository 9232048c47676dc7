#include "ui/SettingView.h"

SettingView::SettingView (DeviceManager* devices, TrevantDocument* doc)
    : deviceManager (devices), document (doc)
{
    setSize (600, 400);
}

SettingView::~SettingView() = default;
