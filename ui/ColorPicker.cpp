#include "ui/ColorPicker.h"

ColorPicker::ColorPicker() = default;

ColorPicker::~ColorPicker() = default;
