/*
 * Defines the protocol's destructor and its two hooks, both doing nothing unless overridden.
 */
#include "foundation/CT_CellControllerProtocol.h"

CT_CellControllerProtocol::~CT_CellControllerProtocol() = default;

void CT_CellControllerProtocol::setCell(TableViewCell *, bool, bool) {}

void CT_CellControllerProtocol::prepareToReuseCell(TableViewCell *) {}
