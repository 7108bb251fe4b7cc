#pragma once
// The process-state table: which client processes run and which stopped.

/// Records process `pid` (0: this one) as started.
void SetAppStart(unsigned long pid);

/// Records process `pid` (0: this one) as stopped.
void SetAppStop(unsigned long pid);
