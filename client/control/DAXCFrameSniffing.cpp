/*
 * Default answers for a client without a host: nothing is embedded, replaced or suppressed.
 */
#include "DAXCFrameSniffing.h"

bool DAXCFrameSniffing::CreateControl(DAXCframe*) { return false; }
bool DAXCFrameSniffing::IsDisableTaskbar() { return No(); }
bool DAXCFrameSniffing::IsEmbedded() { return No(); }
bool DAXCFrameSniffing::IsDisableLoginFrame() { return No(); }
