/*
 * Only the destructor is defined here; every styling hook comes from CellStyler.
 */
#include "foundation/CT_CellStyler.h"

CT_CellStyler::~CT_CellStyler() = default;
