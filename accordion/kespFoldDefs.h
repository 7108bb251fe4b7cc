#pragma once
// Shared declarations of the fold-book library: what it exports and how its
// pages open.

#if defined(ACCORDIONU_BUILDING)
#define KESPFOLD_API __attribute__((visibility("default")))
#else
#define KESPFOLD_API
#endif

/// How many pages of a fold book may be open at once.
enum kespFold_Expand_Mode : int {
    kespFOLD_EXPAND_ONLYONE = 0,   ///< one page open, filling the book
    kespFOLD_EXPAND_MUTIFOLD = 1,  ///< any number open, each at its own height
};
