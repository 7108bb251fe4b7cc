/*
 * Gives the receiver interface its virtual destructor, with nothing to release.
 */
#include "wxIECallBase.h"

wxIECallBase::~wxIECallBase() = default;
