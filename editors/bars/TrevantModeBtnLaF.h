#pragma once

#include "ui/TrevantDefaultLaF.h"

// The Pattern/Song switch's look: the program's own, with a slightly lighter cell and the
// highlight grey for the lit one.
class TrevantModeBtnLaF : public TrevantDefaultLaF
{
public:
    TrevantModeBtnLaF();
};
