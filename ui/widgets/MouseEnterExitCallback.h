#pragma once

#include <functional>

// Lets a control report the mouse entering (true) and leaving (false) it.
class MouseEnterExitCallback
{
public:
    virtual ~MouseEnterExitCallback() = default;

    std::function<void (bool entered)> onMouseEnterExit;

protected:
    void reportMouseEnterExit (bool entered)
    {
        if (onMouseEnterExit)
            onMouseEnterExit (entered);
    }
};
