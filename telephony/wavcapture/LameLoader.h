#pragma once
// The MP3 encoder library, loaded once per process by absolute path from the
// folder of the module this code lives in (never searched for by bare name).
#include "LameEnc.h"

#include <string>

namespace wavcapture {

struct LameInterface {
    decltype(&beInitStream) initStream = nullptr;
    decltype(&beEncodeChunk) encodeChunk = nullptr;
    decltype(&beDeinitStream) deinitStream = nullptr;
    decltype(&beCloseStream) closeStream = nullptr;
    decltype(&beVersion) version = nullptr;
    decltype(&beWriteVBRHeader) writeVbrHeader = nullptr;
    decltype(&beWriteInfoTag) writeInfoTag = nullptr; // may be absent
};

/// The loaded interface, or null with `error` set ("Error loading lame_enc.DLL",
/// "Unable to get LAME interfaces"). Stays loaded until the process ends.
const LameInterface* LoadLame(std::string& error);

} // namespace wavcapture
