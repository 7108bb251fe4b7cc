#pragma once
#include <memory>

#include <wx/mstream.h>

/// A memory input stream over a heap buffer that it frees.
class wxHeapMemoryInputStream : public wxMemoryInputStream {
public:
    wxHeapMemoryInputStream(std::unique_ptr<char[]> buffer, size_t size)
        : wxMemoryInputStream(buffer.get(), size), m_buffer(std::move(buffer)) {}

private:
    std::unique_ptr<char[]> m_buffer;
};
