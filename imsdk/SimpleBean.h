#pragma once
// Polymorphic payload of a JabberSimpleEvent.

/// A payload that knows how to copy itself.
class SimpleBean {
public:
    SimpleBean() = default;
    SimpleBean(const SimpleBean&) = default;
    SimpleBean& operator=(const SimpleBean&) = default;
    virtual ~SimpleBean() = default;

    /// A heap copy of the whole object, owned by the caller; the base answers null.
    virtual SimpleBean* Copy() const { return nullptr; }
};
