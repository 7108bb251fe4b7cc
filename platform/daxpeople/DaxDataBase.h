#pragma once
// The common base of the user store's records, so a collection can keep
// copies of records of any kind.
#include <memory>

/// A record of the user store. Copies are made through Clone, so a
/// collection keeps the whole record whatever its kind.
class DaxDataBase {
public:
    DaxDataBase() = default;
    DaxDataBase(const DaxDataBase&) = default;
    DaxDataBase& operator=(const DaxDataBase&) = default;
    virtual ~DaxDataBase() = default;

    /// A copy of the whole record, owned by the caller.
    virtual std::unique_ptr<DaxDataBase> Clone() const = 0;
};
