/*
 * Hands its target to the toolkit's scroll helper; drawing does nothing.
 */
#include "DaxScrollHelper.h"

DaxScrollHelper::DaxScrollHelper(wxWindow* target) : wxScrollHelper(target) {}

void DaxScrollHelper::OnDraw(wxDC&) {}
