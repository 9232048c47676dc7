#pragma once

// What the common tool bar reads and sets: the engine switch and the zoom.
class CommonBarModel
{
public:
    virtual ~CommonBarModel() = default;
    virtual bool isBypassed() = 0;
    virtual void setBypassed (bool bypassed) = 0;
    virtual int getZoomPercent() { return 100; }
    virtual void setZoomPercent (int) {}
};
