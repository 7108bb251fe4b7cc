#pragma once
#include <memory>

#include <wx/stream.h>

#include "IStreamAdaptorBase.h"

/// A stream adaptor over a wxInputStream that it owns.
class IWxStreamAdaptor : public IStreamAdaptorBase {
public:
    explicit IWxStreamAdaptor(wxInputStream* is) : m_is(is) {}

    using IStreamAdaptorBase::Read;

protected:
    int Read(char* buf, int bufLen) override;

private:
    std::unique_ptr<wxInputStream> m_is;
};
