#pragma once
// What libwavcapture.so exports: three functions taking 8-bit texts, always
// answering 0, and an unused class and integer kept for loaders that look for them.
extern "C" {
int fnWavcaptureStart(const char* path, const char* deviceName);
int fnWavcaptureStop();
int fnQRecorderOption(const char* unused, const char* deviceName);
extern int nWavcapture;
}

class CWavcapture {
public:
    CWavcapture();
    CWavcapture& operator=(const CWavcapture& other);

private:
    int m_value = 0;
};
