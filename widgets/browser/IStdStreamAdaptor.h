#pragma once
#include <istream>
#include <memory>

#include "IStreamAdaptorBase.h"

/// A stream adaptor over a std::istream that it owns.
class IStdStreamAdaptor : public IStreamAdaptorBase {
public:
    explicit IStdStreamAdaptor(std::istream* is) : m_is(is) {}

    using IStreamAdaptorBase::Read;

protected:
    int Read(char* buf, int bufLen) override;

private:
    std::unique_ptr<std::istream> m_is;
};
