#pragma once
/// Where the peer video meets the video window library: decoded pictures of
/// the peer go to the sink the program installs (the remote window's
/// delivery), and captured pictures come in through OnLocalVideoFrame
/// (VideoSignalling.h), the capture callback the video thread hands over.

#include <cstddef>
#include <cstdint>
#include <functional>

/// Receives one decoded YUY2 picture of the peer (on the stack's thread).
using RemotePictureSink = std::function<void(const uint8_t* picture, size_t size)>;

/// Installs the sink (empty: pictures are dropped). The softphone program
/// installs the remote window's delivery here.
void SetRemotePictureSink(RemotePictureSink sink);
