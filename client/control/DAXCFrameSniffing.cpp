#include "DAXCFrameSniffing.h"

bool DAXCFrameSniffing::CreateControl(DAXCframe*) {
    return false;
}

bool DAXCFrameSniffing::IsEmbedded() {
    return false;
}

bool DAXCFrameSniffing::IsDisableTaskbar() {
    return false;
}
