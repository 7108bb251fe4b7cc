// The phone program's identity.
#include "PhoneProcess.h"

std::string PhoneProcess::GetVersion() const
{
    return std::to_string(m_major) + "." + std::to_string(m_minor) + "." + std::to_string(m_build);
}
