#pragma once

#include "foundation/CellStyler.h"

// The common base of every styler; tables and rows hold their styler through it, shared.
class CT_CellStyler : public CellStyler
{
public:
    ~CT_CellStyler() override;
};
