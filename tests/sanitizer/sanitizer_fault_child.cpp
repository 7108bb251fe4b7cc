// A program that makes the fault its argument names, for the test of where
// sanitizer reports go. Built without optimisation, so the faults stay.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct Base {
    virtual ~Base() = default;
};
struct Derived : Base {
    int value = 1;
};

int DowncastOfTheWrongType() {
    Base base;
    Base* any = &base;
    return static_cast<Derived*>(any) != nullptr;
}

int SignedOverflow(int argc) {
    int big = 0x7fffffff;
    big += argc;
    return big;
}

int HeapOverflow() {
    auto bytes = std::make_unique<char[]>(8);
    volatile char* p = bytes.get();
    return p[8];
}

}  // namespace

int main(int argc, char** argv) {
    const char* fault = argc > 1 ? argv[1] : "";
    if (!std::strcmp(fault, "downcast")) std::printf("%d\n", DowncastOfTheWrongType());
    if (!std::strcmp(fault, "overflow")) std::printf("%d\n", SignedOverflow(argc));
    if (!std::strcmp(fault, "heap")) std::printf("%d\n", HeapOverflow());
    return 0;
}
