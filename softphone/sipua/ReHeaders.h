#pragma once
// libre and librem in one place: their headers are C and need these macros.
#ifndef HAVE_INTTYPES_H
#define HAVE_INTTYPES_H 1
#endif
#ifndef HAVE_STDBOOL_H
#define HAVE_STDBOOL_H 1
#endif
extern "C" {
#include <re.h>
#include <rem.h>
}
