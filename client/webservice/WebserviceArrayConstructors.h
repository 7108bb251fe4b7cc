#pragma once
// The constructors of the SOAP-encoded array classes declared in
// talvix_ws.h, for whichever C++ namespace the generated code lives in: the
// generator leaves xsi:type off arrays, and the service expects
// "SOAP-ENC:Array" on them.
#define TALVIX_WS_ARRAY_CONSTRUCTOR(Array) \
    Array::Array() : __ptr(nullptr), __size(0), xsi__type(const_cast<char*>("SOAP-ENC:Array")) {}

#define TALVIX_WS_ARRAY_CONSTRUCTORS()                                   \
    TALVIX_WS_ARRAY_CONSTRUCTOR(ArrayOfTalvixUser)                       \
    TALVIX_WS_ARRAY_CONSTRUCTOR(ArrayOfTalvixDept)                       \
    TALVIX_WS_ARRAY_CONSTRUCTOR(ArrayOf_USCOREtns1_USCORETalvixBindGroup) \
    TALVIX_WS_ARRAY_CONSTRUCTOR(ArrayOf_USCOREtns1_USCORETalvixMessage)  \
    TALVIX_WS_ARRAY_CONSTRUCTOR(ArrayOf_USCOREtns1_USCORETALUserStateExt) \
    TALVIX_WS_ARRAY_CONSTRUCTOR(ArrayOf_USCORExsd_USCOREstring)
