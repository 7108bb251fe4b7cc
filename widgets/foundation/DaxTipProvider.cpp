/*
 * Assignment copies the current line index from the other provider.
 */
#include "DaxTipProvider.h"

DaxTipProvider& DaxTipProvider::operator=(const DaxTipProvider& other) {
    m_currentTip = other.m_currentTip;
    return *this;
}

DaxTipProvider::~DaxTipProvider() = default;
